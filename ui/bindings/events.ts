// One subscription per native event, each with the decoder of its payload. Each resolves to the
// function that ends the subscription. A payload that is not what the event carries reaches no handler
// (see `listen`).
import { type Decoder, none, number } from "./decode";
import { receivedChunk } from "./receivedChunk";
import {
  type FolderChangedPayload,
  folderChangedPayload,
  type VaultItemMovedPayload,
  vaultItemMovedPayload,
  type ReceivedChunk,
  type RecordingChangedPayload,
  type RecordingErrorPayload,
  type RecordingResumedPayload,
  type SerialDataDroppedPayload,
  type SerialDisconnectedPayload,
  type SerialErrorPayload,
  type SerialReconnectedPayload,
  type SerialSentPayload,
  type OpenSession,
  type SessionClosedPayload,
  type WsBindErrorPayload,
  openSession,
  sessionClosedPayload,
  recordingChangedPayload,
  recordingErrorPayload,
  recordingResumedPayload,
  serialDataDroppedPayload,
  serialDisconnectedPayload,
  serialErrorPayload,
  serialReconnectedPayload,
  serialSentPayload,
  wsBindErrorPayload,
} from "./records";
import { listen } from "./transport";

type Unlisten = () => void;

function subscribe<T>(event: string, decoder: Decoder<T>, handler: (payload: T) => void): Promise<Unlisten> {
  return listen(event, decoder, (e) => handler(e.payload));
}

/** Received data, as the chunk's text and its bytes (see `receivedChunk.ts`). */
export const on_serial_data = (handler: (chunk: ReceivedChunk) => void) => subscribe("serial-data", receivedChunk, handler);
/** A send of any window went out, as the recording holds it. */
export const on_serial_sent = (handler: (payload: SerialSentPayload) => void) =>
  subscribe("serial-sent", serialSentPayload, handler);
/** Display data this window fell too far behind on was dropped here (the recording has it). */
export const on_serial_data_dropped = (handler: (payload: SerialDataDroppedPayload) => void) =>
  subscribe("serial-data-dropped", serialDataDroppedPayload, handler);
export const on_serial_error = (handler: (payload: SerialErrorPayload) => void) =>
  subscribe("serial-error", serialErrorPayload, handler);
export const on_serial_disconnected = (handler: (payload: SerialDisconnectedPayload) => void) =>
  subscribe("serial-disconnected", serialDisconnectedPayload, handler);
export const on_serial_reconnected = (handler: (payload: SerialReconnectedPayload) => void) =>
  subscribe("serial-reconnected", serialReconnectedPayload, handler);
/** A port was opened, by any window: what a window needs for its tab; heard before any of its data. */
export const on_session_opened = (handler: (session: OpenSession) => void) =>
  subscribe("session-opened", openSession, handler);
/** An opening of a port ended, closed by any window or lost. */
export const on_session_closed = (handler: (payload: SessionClosedPayload) => void) =>
  subscribe("session-closed", sessionClosedPayload, handler);
export const on_recording_error = (handler: (payload: RecordingErrorPayload) => void) =>
  subscribe("recording-error", recordingErrorPayload, handler);
/** Where a session records changed, whichever window (or command) changed it. */
export const on_recording_changed = (handler: (payload: RecordingChangedPayload) => void) =>
  subscribe("recording-changed", recordingChangedPayload, handler);
export const on_comments_changed = (handler: (payload: FolderChangedPayload) => void) =>
  subscribe("comments-changed", folderChangedPayload, handler);
export const on_notes_changed = (handler: (payload: FolderChangedPayload) => void) =>
  subscribe("notes-changed", folderChangedPayload, handler);
/** A vault item was renamed or moved (a recording saved to the vault too), whichever window did it. */
export const on_vault_item_moved = (handler: (payload: VaultItemMovedPayload) => void) =>
  subscribe("vault-item-moved", vaultItemMovedPayload, handler);
export const on_recording_resumed = (handler: (payload: RecordingResumedPayload) => void) =>
  subscribe("recording-resumed", recordingResumedPayload, handler);
export const on_vault_changed = (handler: () => void) => listen("vault-changed", none, () => handler());
export const on_ws_client_count_changed = (handler: (count: number) => void) =>
  subscribe("ws-client-count-changed", number, handler);
export const on_ws_bind_error = (handler: (payload: WsBindErrorPayload) => void) =>
  subscribe("ws-bind-error", wsBindErrorPayload, handler);
