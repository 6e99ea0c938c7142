#include "shell/bridge_calls.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <type_traits>

#include "shell/page_answer.hpp"

namespace vellox::shell::bridge {
namespace {

namespace asio = boost::asio;

// The reply of one call, carried back from the event-loop thread to the connection.
using Reply = PageAnswer;

// A call waiting for the event-loop thread.
struct PendingCall {
  std::string command;
  std::optional<nlohmann::json> payload;
  std::string window;
};

// Hands a pending call to the event-loop thread; its answer resumes the connection.
struct StartCall {
  asio::io_context* loop;
  Application* app;
  PendingCall* pending;  // lives in the waiting coroutine's frame until the answer
  template <class Handler>
  void operator()(Handler&& handler) const;
};

template <class Handler>
void StartCall::operator()(Handler&& handler) const {
  auto shared = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
  auto executor = asio::get_associated_executor(*shared);
  core::Responder responder([shared, executor](core::Answer answer) {
    Reply r = page_answer(std::move(answer));
    asio::post(executor, [shared, r = std::move(r)]() mutable { (*shared)(std::move(r)); });
  });
  PageCall call{
      std::move(pending->command), std::move(pending->payload), pending->window, pending->window,
      PageOrigin::own(),           std::move(responder)};
  Application* target = app;
  asio::post(*loop, [target, call = std::move(call)]() mutable {
    target->handle_page_call(std::move(call));
  });
}

}  // namespace

asio::awaitable<Response> call_response(asio::io_context& loop, Application& app,
                                        const Request& req, std::string command) {
  std::optional<nlohmann::json> payload;
  const auto type = header(req, http::field::content_type).value_or("");
  if (type.starts_with("application/octet-stream")) {
    payload = std::nullopt;  // raw bytes
  } else if (req.body().empty()) {
    payload = nlohmann::json::object();
  } else {
    auto parsed = nlohmann::json::parse(req.body(), nullptr, false);
    if (parsed.is_discarded()) {
      co_return text_response(req, http::status::bad_request,
                              nlohmann::json("the call's body is not JSON").dump(),
                              "application/json");
    }
    payload = std::move(parsed);
  }
  // Only trivially destructible values appear inside the co_await expression below:
  // g++ 12 mis-destroys lambda captures and temporaries there.
  PendingCall pending{std::move(command), std::move(payload),
                      std::string(header(req, "X-Vellox-Window").value_or(""))};
  Reply reply = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Reply)>(
      StartCall{&loop, &app, &pending}, asio::use_awaitable);
  co_return text_response(req, reply.ok ? http::status::ok : http::status::bad_request,
                          std::move(reply.body), "application/json");
}

}  // namespace vellox::shell::bridge
