// The player's files in the browser: IndexedDB, one record a file, each
// family's under its own name. The module's folder is their working copy:
// a load or save takes a lock across tabs (Web Locks) and first takes the
// stored version into the folder; a save counts as done only once its
// transaction has committed.
'use strict';

function createStorage(family) {
  const lockName = 'vesk-files-' + family;
  let dbPromise = null;
  let release = null;

  function db() {
    if (!dbPromise) {
      dbPromise = new Promise((resolve, reject) => {
        const open = indexedDB.open('vesk', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('files');
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
    }
    return dbPromise;
  }
  const key = (name) => family + '/' + name;
  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }
  function committed(tx) {
    return new Promise((resolve) => {
      tx.oncomplete = () => resolve(true);
      tx.onerror = tx.onabort = () => resolve(false);
    });
  }

  // Every stored file of the family: [name, bytes].
  async function all() {
    const tx = (await db()).transaction('files');
    const s = tx.objectStore('files');
    const range = IDBKeyRange.bound(family + '/', family + '/\uffff');
    const [keys, values] = await Promise.all([request(s.getAllKeys(range)), request(s.getAll(range))]);
    return keys.map((k, i) => [k.slice(family.length + 1), new Uint8Array(values[i])]);
  }

  async function put(files) {
    const tx = (await db()).transaction('files', 'readwrite');
    for (const [name, bytes] of files) tx.objectStore('files').put(bytes, key(name));
    return committed(tx);
  }

  // The lock across tabs for one load or save; a tab that waits says so.
  async function lock(say) {
    if (!navigator.locks) return;
    let told = null;
    const waiting = setTimeout(() => { told = say('waiting for another tab to finish with the files'); }, 200);
    await new Promise((held) => {
      navigator.locks.request(lockName, () => new Promise((r) => { release = r; held(); }));
    });
    clearTimeout(waiting);
    if (told) told();
  }

  const base = (path) => path.slice(path.lastIndexOf('/') + 1);

  return {
    // The first visit lays the family's folder out from the defaults; a
    // file already stored is never replaced by a default.
    async layOut() {
      const stored = new Map(await all());
      const list = await (await fetch(`data/${family}/files.txt`)).text();
      const missing = [];
      for (const name of list.split('\n').filter((n) => n)) {
        if (stored.has(name)) continue;
        const r = await fetch(`data/${family}/${name}`);
        if (!r.ok) throw new Error(`the default ${name} is missing (${r.status})`);
        missing.push([name, new Uint8Array(await r.arrayBuffer())]);
      }
      if (missing.length && !(await put(missing))) throw new Error('the browser would not store the default files');
      for (const [name, bytes] of missing) stored.set(name, bytes);
      return stored;
    },

    async turn(names, M, folder, say) {
      await lock(say);
      const tx = (await db()).transaction('files');
      for (const name of names.split('\n').filter((n) => n)) {
        const bytes = await request(tx.objectStore('files').get(key(base(name))));
        if (bytes) M.FS.writeFile(folder + '/' + base(name), new Uint8Array(bytes));
      }
    },

    done() {
      if (release) release();
      release = null;
    },

    async keep(names, M, folder) {
      const files = [];
      for (const name of names.split('\n').filter((n) => n)) {
        try {
          files.push([base(name), M.FS.readFile(folder + '/' + base(name))]);
        } catch (e) {
          return false;
        }
      }
      return put(files);
    },

    // An upload, its files checked: into storage in one transaction, then
    // into the folder, under the lock.
    async replace(files, M, folder, say) {
      await lock(say);
      try {
        if (!(await put(files))) return false;
        for (const [name, bytes] of files) M.FS.writeFile(folder + '/' + name, bytes);
        return true;
      } finally {
        this.done();
      }
    },

    all,
  };
}
