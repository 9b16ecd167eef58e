// fsync in the browser: files live in memory until the page writes its IndexedDB-backed folder
// back, so every durable save (which ends in fsync) asks the page for that.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$FS'],
  fd_sync: function (fd) {
    if (!FS.getStream(fd)) return {{{ cDefine('EBADF') }}};
    if (Module['vantorStorageChanged']) Module['vantorStorageChanged']();
    return 0;
  },
});
