#pragma once

#include <streambuf>
#include <string>

namespace tz4870 {

// A program's standard output as scripts need it: every write checked, and
// the output always ending on a whole line, even when a signal ends the
// program between two writes. Text is kept until a line is complete; whole
// lines then go out with writes that a signal cannot cut (a regular file's
// write with the ending signals held back, a pipe's in pieces of at most
// PIPE_BUF, which the system writes whole). A terminal gets every line at
// once. After the first failure nothing more is written, the stream using
// this buffer goes bad, and Failure() tells why.
class StandardOutput : public std::streambuf {
  public:
    explicit StandardOutput(int fd);
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Writes what is held, then closes the descriptor; the reason of the
    // first failure of any write, the flush or the close, or the empty text.
    std::string Close();
    // The reason of the first failure so far, or the empty text.
    std::string Failure() const;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    // Writes the held text up to its last line end (or all of it).
    bool WriteHeld(bool all);
    bool WriteWhole(const char* data, std::size_t size);
    bool WriteRegular(const char* data, std::size_t size);
    bool Fail(int error);

    int fd;
    bool regular = false;
    bool terminal = false;
    bool closed = false;
    int error = 0;
    std::string held;
    // The length of the whole lines at the start of `held`.
    std::size_t wholeLines = 0;
};

// Replaces std::cout's buffer with a StandardOutput of descriptor 1 for the
// rest of the process.
StandardOutput& CheckStandardOutput();

// Ends a program's standard output (CheckStandardOutput's, or the C
// library's for a program that writes through stdio): true when everything
// written reached it, else false after telling stderr "PROGRAM: cannot write
// standard output: REASON".
bool FinishStandardOutput(const std::string& program);

}  // namespace tz4870
