#pragma once
// POST /ipc/<command> on the bridge: the body read as the call's arguments,
// the call handed to the event-loop thread as a page call of the window the
// request names, and its answer carried back to the connection: 200 with the
// JSON answer, 400 with the rejection as a JSON string.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <string>

#include "shell/application.hpp"
#include "shell/bridge_http.hpp"

namespace vellox::shell::bridge {

// Runs `command` with the arguments of admitted `req` on `loop`, which runs
// `app`'s calls; resumes on the connection's executor with the answer. `loop`
// and `app` outlive the connection.
[[nodiscard]] boost::asio::awaitable<Response> call_response(boost::asio::io_context& loop,
                                                             Application& app, const Request& req,
                                                             std::string command);

}  // namespace vellox::shell::bridge
