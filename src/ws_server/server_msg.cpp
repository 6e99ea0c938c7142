/*
 * Turns a message variant into compact JSON text. std::visit picks the to_ordered() overload of
 * the type held, so an alternative without a matching overload does not compile.
 */
#include "ws_server/server_msg.hpp"

#include <nlohmann/json.hpp>

namespace vellox::ws_server {
namespace {

using Ordered = nlohmann::ordered_json;

// ordered_json keeps keys in the order written here, so "type" comes first; plain nlohmann::json
// would sort them.
Ordered to_ordered(const Welcome& m) {
  return Ordered{{"type", "welcome"}, {"version", m.version}};
}
Ordered to_ordered(const Ports& m) { return Ordered{{"type", "ports"}, {"ports", m.ports}}; }
Ordered to_ordered(const Data& m) {
  return Ordered{
      {"type", "data"}, {"port", m.port}, {"data", m.data}, {"hex", m.hex}, {"ts", m.ts}};
}
Ordered to_ordered(const ServerError& m) {
  return Ordered{{"type", "error"}, {"code", m.code}, {"message", m.message}};
}

}  // namespace

std::string server_msg_to_json(const ServerMsg& msg) {
  const Ordered j = std::visit([](const auto& m) { return to_ordered(m); }, msg);
  // Texts arriving here are valid UTF-8 already; `replace` keeps a stray byte from throwing.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vellox::ws_server
