// A tiny reader for the replay trace's JSON lines: the raw text of a field
// (by a dotted path through nested objects), the items of an array, numbers
// and plain strings. Enough for lines we write ourselves; not a full parser.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace json {

// The index just past the value that starts at `pos` (after any spaces), or
// std::string::npos when the text ends first.
inline size_t valueEnd(const std::string& text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  int depth = 0;
  bool inString = false;
  for (size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      if (!inString && depth == 0)
        return i + 1;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0)
        return i;  // end of the enclosing container: a bare value stops here
      if (--depth == 0)
        return i + 1;
    } else if (c == ',' && depth == 0) {
      return i;
    }
  }
  return depth == 0 && !inString ? text.size() : std::string::npos;
}

// The top-level members or items of an object or array, as raw text; for an
// object each entry is "key":value.
inline std::vector<std::string> entries(const std::string& container) {
  std::vector<std::string> out;
  size_t pos = container.find_first_of("{[");
  if (pos == std::string::npos)
    return out;
  ++pos;
  while (pos < container.size()) {
    while (pos < container.size() && (container[pos] == ' ' || container[pos] == ',')) ++pos;
    if (pos >= container.size() || container[pos] == '}' || container[pos] == ']')
      break;
    size_t end = pos;
    if (container[pos] == '"') {
      // A key or a string item; a key runs on through its value.
      end = valueEnd(container, pos);
      if (end != std::string::npos && end < container.size() && container[end] == ':')
        end = valueEnd(container, end + 1);
    } else {
      end = valueEnd(container, pos);
    }
    if (end == std::string::npos)
      break;
    out.push_back(container.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

// The items of an array, as raw text.
inline std::vector<std::string> items(const std::string& array) {
  return entries(array);
}

// The raw value of `key` among an object's top-level members; "" if absent.
inline std::string member(const std::string& object, const std::string& key) {
  const std::string prefix = "\"" + key + "\":";
  for (const std::string& e : entries(object)) {
    if (e.compare(0, prefix.size(), prefix) == 0)
      return e.substr(prefix.size());
  }
  return "";
}

// The raw value at a dotted path such as "round.phase"; "" if absent.
inline std::string field(const std::string& object, const std::string& path) {
  std::string value = object;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    value = member(value, path.substr(start, dot == std::string::npos ? dot : dot - start));
    if (dot == std::string::npos || value.empty())
      return value;
    start = dot + 1;
  }
}

// A field's value as a number (0 when absent, so check presence separately
// where it matters).
inline long long number(const std::string& object, const std::string& path) {
  return std::strtoll(field(object, path).c_str(), nullptr, 10);
}

// A JSON string without its quotes, with \" and \\ undone (enough for our
// own traces, which escape nothing else in the texts they hold).
inline std::string unquote(const std::string& raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
    return raw;
  std::string out;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 2 < raw.size())
      ++i;
    out += raw[i];
  }
  return out;
}

// The items of an array of strings, unquoted.
inline std::vector<std::string> strings(const std::string& array) {
  std::vector<std::string> out;
  for (const std::string& item : items(array)) out.push_back(unquote(item));
  return out;
}

}  // namespace json
