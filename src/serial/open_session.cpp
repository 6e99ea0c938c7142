#include "serial/open_session.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <system_error>
#include <thread>

#include "serial/chunk_stream.hpp"
#include "serial/port_reader.hpp"
#include "serial/port_session.hpp"
#include "serial/recording_lock.hpp"

namespace vellox::serial {
namespace {

constexpr int kOpenAttempts = 15;
constexpr std::chrono::milliseconds kRetryPause{300};

std::atomic<uint64_t> last_session_id{0};

bool worth_retrying(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> kWords{"busy", "access", "permission", "resource"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

Result<PortDevice> open_with_retries(const std::string& path, const LineSettings& line) {
  for (int attempt = 1;; ++attempt) {
    auto device = PortDevice::open(path, line, kReadTimeout);
    if (device || !worth_retrying(device.error().text) || attempt == kOpenAttempts) return device;
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool still_waiting(const DisconnectedPorts& parked, const std::string& key,
                   uint64_t lost_session_id) {
  return std::any_of(parked.ports.begin(), parked.ports.end(), [&](const DisconnectedPort& p) {
    return p.session_key == key && p.lost_session_id == lost_session_id;
  });
}

}  // namespace

std::size_t forget_disconnected_port(std::vector<DisconnectedPort>& ports,
                                     const std::string& session_key) {
  return std::erase_if(ports,
                       [&](const DisconnectedPort& p) { return p.session_key == session_key; });
}

Result<Opened> open_session(OpenRequest request, core::AppHandle& app, const SerialState& state) {
  auto opened = open_with_retries(request.device_path, to_line_settings(request.settings));
  if (!opened) return opened.error();
  auto clone = opened->try_clone();
  if (!clone) return clone.error();

  auto [stop_sender, stop_receiver] = make_stop_channel();
  auto log_folder = std::make_shared<LogFolderSlot>();
  if (request.stream) log_folder->stream = std::move(request.stream);
  {
    std::lock_guard folder_lock(log_folder->mutex);
    set_log_folder_locked(*log_folder, std::move(request.log_folder));
  }
  auto session = std::make_shared<PortSession>(PortSession{
      .id = ++last_session_id,
      .stop_signal = std::move(stop_sender),
      .settings = request.settings,
      .usb_id = request.usb_id,
      .device_path = request.device_path,
      .port_handle = std::make_shared<SharedPort>(std::move(*clone)),
      .log_folder = std::move(log_folder),
  });

  ReaderInputs inputs{std::move(stop_receiver), std::move(*opened),
                      request.session_key,      session->id,
                      session->log_folder,      state};
  {
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto& sessions = state.port_sessions->sessions;
    if (sessions.contains(request.session_key)) {
      return Error{fmt::format("Session {} is already open", request.session_key)};
    }
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    auto& parked = *state.disconnected_ports;
    if (request.reclaims && !still_waiting(parked, request.session_key, *request.reclaims)) {
      return Opened::NoLongerWaiting;
    }
    sessions.emplace(request.session_key, session);
    forget_disconnected_port(parked.ports, request.session_key);
  }

  try {
    std::thread(port_reader_thread, std::move(inputs), std::ref(app)).detach();
  } catch (const std::system_error& e) {
    // A session in the map must always have a reader; without one it is taken back.
    std::lock_guard sessions_lock(state.port_sessions->mutex);
    auto& sessions = state.port_sessions->sessions;
    auto it = sessions.find(request.session_key);
    if (it != sessions.end() && it->second->id == session->id) {
      sessions.erase(it);
      std::lock_guard folder_lock(session->log_folder->mutex);
      session->log_folder->detached = true;
    }
    return Error{e.what()};
  }
  return Opened::Yes;
}

std::shared_ptr<PortSession> session_of(const SerialState& state, const std::string& session_key) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  auto& sessions = state.port_sessions->sessions;
  auto it = sessions.find(session_key);
  return it == sessions.end() ? nullptr : it->second;
}

Result<records::SessionHistory> session_history(const SerialState& state,
                                                const std::string& session_key,
                                                uint64_t after_seq) {
  std::shared_ptr<ChunkStream> stream;
  if (const auto session = session_of(state, session_key)) {
    stream = session->log_folder->stream;  // set before the session was shared, never changed
  } else {
    std::lock_guard parked_lock(state.disconnected_ports->mutex);
    for (const auto& lost : state.disconnected_ports->ports) {
      if (lost.session_key == session_key && lost.stream) stream = lost.stream;
    }
  }
  if (stream == nullptr) return Error{fmt::format("Port {} is not open", session_key)};
  return stream->since(after_seq);
}

void write_port(const SerialState& state, std::string session_key, std::vector<uint8_t> bytes,
                std::function<void(Result<>)> done) {
  auto& writers = *state.port_writers;
  writers.post(session_key, [state, session_key, bytes = std::move(bytes), done = std::move(done)] {
    const std::shared_ptr<PortSession> session = session_of(state, session_key);
    if (session == nullptr) {
      done(Error{fmt::format("Port {} is not open", session_key)});
      return;
    }
    Result<> written;
    {
      std::lock_guard port_lock(session->port_handle->mutex);
      written = session->port_handle->device.write_all(bytes);
    }
    done(std::move(written));
  });
}

std::vector<std::string> open_port_names(const SerialState& state) {
  std::lock_guard sessions_lock(state.port_sessions->mutex);
  std::vector<std::string> names;
  names.reserve(state.port_sessions->sessions.size());
  for (const auto& [key, session] : state.port_sessions->sessions) names.push_back(key);
  return names;
}

}  // namespace vellox::serial
