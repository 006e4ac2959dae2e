#pragma once
// Where the data folder's files become lasting. On the desktop the folder is on disk: a committed
// settings transaction or an appended analytics line already lasts, and Flush does nothing. In the
// browser the folder lives in the page's memory, mounted over the site's storage (IndexedDB), which
// the page reads into it before the game starts; Flush copies the files changed since the last flush
// there, in the background (a Flush asked for while one is under way runs when it ends). The browser's
// runner flushes right after the settings commits of every scene load and of every pause (the page
// hidden), and when the page is closed.
namespace engine {

class DataFolderSync {
public:
    static void Flush();
    // Flushes asked for since start (for the figures and tests).
    static int flushes();
};

} // namespace engine
