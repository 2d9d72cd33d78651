#pragma once

#include <string>

namespace tz4870 {

// A host name or serial number made safe as one topic level (and as one
// folder name for the recorder): anything but letters, digits, '.', '-' and
// '_' becomes '_', so no '/', '+', '#', NUL or control character reaches a
// topic; empty, "." and ".." become "_", and a leading '$' (the broker's own
// topics) becomes '_' too. At most 64 characters.
std::string TopicPart(const std::string& text);

// Whether `text` is a level TopicPart leaves as it is.
bool IsTopicPart(const std::string& text);

}  // namespace tz4870
