// The files a run writes (--trace, --record, --screenshot), made so that
// they never destroy anything they should not. Called by the session's
// outputs; each system has its own implementation beside this header:
//
// - a regular file, or a name where there is none yet, is written through a
//   temporary file made beside it (O_EXCL, so never through a symbolic link
//   or over a file already there) and then renamed over the name;
// - a symbolic link to a regular file likewise, beside the file it names
//   and renamed over that file: the link keeps pointing where it did, and
//   its file is whole, old or new;
// - anything else that can be written (a FIFO, a terminal, /dev/null, a
//   symbolic link to one of them) is written in place, as a shell's '>'
//   would;
// - a directory, a symbolic link to nothing and a name that cannot be
//   written are refused before the run, with status 1.
//
// Once a signal has asked the run to end, no output is waited for: a FIFO
// that no reader opens, or whose reader takes nothing, is given up within a
// fraction of a second, so that the run still ends at once.
// Called by the rest of the session, the desktop program and the page's
// program.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Where an output goes, as the checks before the run found it.
struct OutputTarget {
    std::string path;
    bool inPlace = false;       // not a regular file: opened and written where it is
    unsigned mode = 0644;       // of the file that takes the name, where files have modes
    std::string replaces = {};  // the file renamed over, when the path is a link to it
    const std::string& file() const { return replaces.empty() ? path : replaces; }
};

// An output that cannot be written, found before the run: "cannot write: why".
class OutputRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws OutputRefused.
OutputTarget checkOutput(const std::string& path);

// Whether two paths name the same file, or the same name where there is no
// file yet. Character devices (a terminal, /dev/null) can take any number of
// writers and never collide.
bool sameFile(const std::string& a, const std::string& b);

// Whether anything at all has this name: a file, a folder, a FIFO, a link
// (to nothing too). Looked at, never opened: a FIFO is not waited on. A
// name that cannot be looked at is not taken: writing it says why.
bool nameTaken(const std::string& path);

class OutputFile {
public:
    explicit OutputFile(OutputTarget target) : target_(std::move(target)) {}
    ~OutputFile();  // a temporary file never renamed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file, or opens the target in place (a FIFO waits
    // for its reader). False when it cannot, with errno; failure() says why
    // in words, for "PATH: cannot write: ...". So do the calls below.
    bool open();
    // The temporary file takes the target's name.
    bool putInPlace();
    // Writes all of `bytes`, or none of them: a file that takes part of them
    // is cut back to what it held before. A SIGPIPE or SIGXFSZ the write
    // raised is the write error's.
    bool write(std::string_view bytes);
    // False when the file did not close cleanly.
    bool close();
    // What the last call that failed ran into: "No space left on device".
    const std::string& failure() const { return failure_; }
    // Where the next write goes, as lseek does it, for a file written out of
    // order (a video goes back to its start to finish its index). -1, with
    // errno, where it cannot (a pipe). A file once moved in is no longer cut
    // back after a failed write: its writer drops it whole.
    // `whence` is SEEK_SET, SEEK_CUR or SEEK_END.
    int64_t seek(int64_t offset, int whence);
    // What was written, read back from `at` (a video moves its index to its
    // start): the bytes read, or -1 with errno where it cannot be.
    int64_t readAt(char* bytes, size_t size, int64_t at) const;

    const std::string& path() const { return target_.path; }

private:
    bool fail(int error);
    bool giveUp();
    void stopBlocking();

    OutputTarget target_;
    std::string temporary_;  // not yet renamed
    int fd_ = -1;
    int64_t written_ = 0;
    bool blocking_ = true;
    std::string failure_;
    bool moved_ = false;  // seek() was used
};
