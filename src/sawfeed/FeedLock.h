#pragma once

#include <QString>

namespace varnook {

/// One feed per program home, whoever runs it: an exclusive flock on a file inside the home,
/// found through the home's canonical path, so a link to the home, another user name or another
/// temporary folder meets the same lock. The file is made readable and writable by every user.
/// Held until release() or the end of the process.
class FeedLock {
public:
    static constexpr const char* kFileName = "Tallimo.feed.lock";

    FeedLock() = default;
    ~FeedLock() { release(); }
    FeedLock(const FeedLock&) = delete;
    FeedLock& operator=(const FeedLock&) = delete;

    /// Takes the home's lock. An empty text when held; otherwise why not (another feed holds it,
    /// naming its process when known, or the lock file cannot be opened), naming the home.
    QString acquire(const QString& home);
    /// Takes the lock of one watched file instead, NAME.feed.lock beside it, so that the feeds of
    /// two homes never both read one saw's file. An empty text when held, or when the file's
    /// folder is not there (nothing can be claimed from it then); otherwise why not, naming the
    /// watched file. Another path given later moves the lock there.
    QString acquireWatched(const QString& watchedPath);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    /// Locks path; an empty text, "busy" or "busy PID" when another holds it, or why not.
    QString take(const QString& path);

    int fd_ = -1;
    QString path_;
};

}  // namespace varnook
