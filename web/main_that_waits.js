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
// Asyncify wraps every export to note which call a wait must rewind into: the outermost one.
// An export called while another is under way (as the exceptions' invoke_ wrappers call
// stackSave and a dynCall_ for every call that may throw) is never the outermost and cannot
// end an unwind, so it only needs to run; that keeps the round trip of such calls short.
(function() {
  var instrument = Asyncify.instrumentWasmExports;
  Asyncify.instrumentWasmExports = function(exports) {
    var wrapped = instrument(exports);
    var ret = {};
    Object.keys(wrapped).forEach(function(x) {
      var outermost = wrapped[x], original = exports[x];
      ret[x] = outermost === original ? original : function() {
        return Asyncify.exportCallStack.length ? original.apply(null, arguments)
                                               : outermost.apply(null, arguments);
      };
    });
    return ret;
  };
})();
