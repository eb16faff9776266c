// Standard input that waits: a read of file descriptor 0 while the page has no line for
// it yet gives the browser its turn until one comes (or the input is closed), so that a
// dialogue runs as it does on a terminal. Everything else reads as emscripten's own does.
mergeInto(LibraryManager.library, {
  fd_read__deps: ['$SYSCALLS', '$Asyncify', '$FS'],
  fd_read__sig: 'iiiii',
  fd_read: function(fd, iov, iovcnt, pnum) {
    var read = function() {
      try {
        HEAP32[pnum >> 2] = SYSCALLS.doReadv(SYSCALLS.getStreamFromFD(fd), iov, iovcnt);
        return 0;
      } catch (e) {
        if (typeof FS === 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
        return e.errno;
      }
    };
    // Coming back from the wait, the read already made is handed on.
    if (Asyncify.state === Asyncify.State.Rewinding ||
        (fd === 0 && Module['inputWaits'] && Module['inputWaits']())) {
      return Asyncify.handleSleep(function(wakeUp) {
        Module['inputArrived']().then(function() {
          wakeUp(read());
        });
      });
    }
    return read();
  },
});
