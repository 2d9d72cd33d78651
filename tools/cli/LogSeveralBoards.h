#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/cli/LogOptions.h"

namespace tz4870 {

// tz4870-cli log for several boards at once: a session each, every board
// reset before any is read, each board's file exactly the file it would
// give alone, named from the -o pattern ({serial} and {part} replaced, else
// numbered as successive Data Logging runs number them). One board's fault
// ends its own file as a fault ends a log of one board; the others go on.
// Gives 0 when every board completed, else the status the first board (in
// the order given) that did not complete would have given alone; 130 when
// cancelled.
int LogSeveralBoards(const std::vector<std::string>& serials, const LogOptions& options, std::ostream& out,
                     std::ostream& err);

}  // namespace tz4870
