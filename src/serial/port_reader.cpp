#include "serial/port_reader.hpp"

#include <vector>

#include "records/received_chunk.hpp"
#include "records/serial_data_payload.hpp"
#include "records/timestamp.hpp"
#include "records/utf8_lossy.hpp"
#include "serial/recording_lock.hpp"
#include "serial/session_events.hpp"
#include "serial/session_log.hpp"
#include "serial/session_recording.hpp"

namespace vellox::serial {
namespace {

enum class Loss { NotOurs, Announce, Park };

struct Ended {
  Loss loss = Loss::NotOurs;
  Opening opening{};
};

// Takes the session off the map if it is still this thread's session, and
// parks a USB port in the same step, so that close_port sees it either open
// or waiting, never in between.
Ended end_session(const ReaderInputs& in) {
  std::shared_ptr<PortSession> session;
  // A port that does not wait to come back lets go of it, after the map's lock.
  std::shared_ptr<const RecordingLock> lock;
  std::lock_guard sessions_lock(in.state.port_sessions->mutex);
  auto& sessions = in.state.port_sessions->sessions;
  auto it = sessions.find(in.session_key);
  if (it == sessions.end() || it->second->id != in.session_id) return {};
  session = std::move(it->second);
  sessions.erase(it);
  if (!session->usb_id) {
    lock = end_recording(*session->log_folder);
    return {Loss::Announce, session->opening};
  }

  // The waiting port keeps the recording, its folder marked, until it comes back or is closed.
  std::lock_guard parked_lock(in.state.disconnected_ports->mutex);
  in.state.disconnected_ports->ports.push_back(
      DisconnectedPort{in.session_key, session->settings, session->usb_id, session->id,
                       session->log_folder, session->opening});
  return {Loss::Park, session->opening};
}

void handle_loss(const ReaderInputs& in, core::AppHandle& app) {
  const Ended ended = end_session(in);
  switch (ended.loss) {
    case Loss::NotOurs:
      return;
    case Loss::Announce:
      app.emit(kSerialError, connection_lost_payload(in.session_key));
      app.emit(kSessionClosed,
               session_closed_payload(in.session_key, ended.opening.id, SessionEnd::Lost));
      return;
    case Loss::Park:
      app.emit(kSerialDisconnected, disconnected_payload(in.session_key));
      return;
  }
}

}  // namespace

void port_reader_thread(ReaderInputs in, core::AppHandle& app) {
  std::vector<uint8_t> buffer(kReadChunkBytes);
  records::ReceivedChunkText text(in.session_key);  // the chunk's texts, encoded once
  ReceivedLog log(in.log_folder);
  auto& broadcast = *in.state.serial_broadcast;
  auto report = [&](const LogNews& news) { tell_log_news(app, in.session_key, news); };
  // A chunk of half the buffer or more means the data comes in faster than it
  // is taken: more is likely waiting, and its log line may be held back to go
  // out with the next ones. (A terminal's line discipline hands out a little
  // less than a full buffer at a time, so a full one is rare.) Held lines are
  // written as soon as a read finds the port quiet.
  bool holding = false;
  // After a chunk, the next read only takes what has arrived, which while data
  // streams in spares the wait's system call; only an empty one leads to a wait.
  bool streaming = false;

  while (!in.stop.stop_requested()) {
    auto n =
        streaming ? in.device.read(buffer, std::chrono::milliseconds(0)) : in.device.read(buffer);
    if (!n) {
      report(log.flush());
      handle_loss(in, app);
      return;
    }
    if (*n == 0) {
      if (holding) report(log.flush());
      holding = false;
      streaming = false;
      continue;
    }
    streaming = true;
    const std::span<const uint8_t> chunk(buffer.data(), *n);
    const uint64_t ts = records::now_unix_millis();
    text.encode(chunk, ts);

    holding = *n >= buffer.size() / 2;
    // Before the windows hear of the chunk: a listener that starts once a window heard of it gets
    // the chunks after it only.
    if (broadcast.receiver_count() > 0) {
      broadcast.send(records::SerialDataPayload{in.session_key, records::decode_utf8_lossy(chunk),
                                                std::string(text.hex()), ts});
    }
    // Told to the windows in the order the session's chunks are numbered.
    const auto tell = [&](const records::ChunkMark& mark) {
      app.emit_display_data(
          kSerialData, core::DisplayData{text.payload_json(mark), text.bytes_payload_json(mark),
                                         in.session_key, chunk.size(), ts});
    };
    report(log.append(text.log_line(), holding, chunk, ts, tell));
  }
  report(log.flush());
}

}  // namespace vellox::serial
