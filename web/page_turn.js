// The browser's turn, for a program that gives it now and then while it computes (varnok's
// Stop): a message to itself comes back once the tasks before it have run, where a timeout of
// 0 waits at least 4 ms as soon as timeouts nest.
mergeInto(LibraryManager.library, {
  page_turn__deps: ['$Asyncify', '$callUserCallback', '$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  page_turn__sig: 'v',
  page_turn: function() {
    Asyncify.handleSleep(function(wakeUp) {
      var channel = new MessageChannel();
      runtimeKeepalivePush();
      channel.port1.onmessage = function() {
        channel.port1.close();
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      };
      channel.port2.postMessage(null);
    });
  },
});
