// The Call argument readers whose values are records: read leniently from the
// parsed argument by the records' own rules.
#include "app/call_argument_reader.hpp"
#include "app/command_table.hpp"
#include "records/comment.hpp"
#include "records/macro.hpp"

namespace vellox::app {

Result<std::vector<records::Comment>> Call::comments(std::string_view key) const {
  return read_argument<std::vector<records::Comment>>(command_, payload_, key,
                                                      records::comment_list_from_value);
}

Result<records::Macro> Call::macro(std::string_view key) const {
  return read_argument<records::Macro>(command_, payload_, key, records::macro_from_value);
}

}  // namespace vellox::app
