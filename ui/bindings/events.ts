// One subscription per native event. Each resolves to the function that ends the subscription.
import { listen } from "./transport";
import type {
  CommentsChangedPayload,
  ReceivedChunk,
  RecordingChangedPayload,
  RecordingErrorPayload,
  RecordingResumedPayload,
  SerialDataDroppedPayload,
  SerialDisconnectedPayload,
  SerialErrorPayload,
  SerialReconnectedPayload,
  WsBindErrorPayload,
} from "./records";

type Unlisten = () => void;

function subscribe<T>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  return listen<T>(event, (e) => handler(e.payload));
}

/** Received data, as the chunk's text and its bytes (see `receivedChunk.ts`). */
export const on_serial_data = (handler: (chunk: ReceivedChunk) => void) => subscribe("serial-data", handler);
/** Display data this window fell too far behind on was dropped here (the recording has it). */
export const on_serial_data_dropped = (handler: (payload: SerialDataDroppedPayload) => void) =>
  subscribe("serial-data-dropped", handler);
export const on_serial_error = (handler: (payload: SerialErrorPayload) => void) =>
  subscribe("serial-error", handler);
export const on_serial_disconnected = (handler: (payload: SerialDisconnectedPayload) => void) =>
  subscribe("serial-disconnected", handler);
export const on_serial_reconnected = (handler: (payload: SerialReconnectedPayload) => void) =>
  subscribe("serial-reconnected", handler);
export const on_recording_error = (handler: (payload: RecordingErrorPayload) => void) =>
  subscribe("recording-error", handler);
/** Where a session records changed, whichever window (or command) changed it. */
export const on_recording_changed = (handler: (payload: RecordingChangedPayload) => void) =>
  subscribe("recording-changed", handler);
export const on_comments_changed = (handler: (payload: CommentsChangedPayload) => void) =>
  subscribe("comments-changed", handler);
export const on_recording_resumed = (handler: (payload: RecordingResumedPayload) => void) =>
  subscribe("recording-resumed", handler);
export const on_vault_changed = (handler: () => void) => listen("vault-changed", () => handler());
export const on_ws_client_count_changed = (handler: (count: number) => void) =>
  subscribe("ws-client-count-changed", handler);
export const on_ws_bind_error = (handler: (payload: WsBindErrorPayload) => void) =>
  subscribe("ws-bind-error", handler);
