// A main that has waited (for a key, a frame, a line) returns after callMain did: then it
// ends the run as a direct return does, by exit with main's value. Included in each module.
(function() {
  var startMain = callMain;
  var ended = function(e) {
    if (e instanceof ExitStatus) return;  // exit() from the program: already reported
    if (Module['onAbort']) Module['onAbort'](String(e && e.stack || e));
  };
  Module['callMain'] = function(args) {
    var status = startMain(args);
    if (Asyncify.currData) {
      Asyncify.asyncPromiseHandlers = {
        resolve: function(value) {
          try {
            exit(value);
          } catch (e) {
            ended(e);
          }
        },
        reject: ended,
      };
    }
    return status;
  };
})();
