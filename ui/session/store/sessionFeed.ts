// The road of received data in any window: the native events, a queue of "serial-data" payloads and
// the 33 ms fold that takes them into the sessions store; status changes go to the same store, port
// errors and failed writes into a recording to the window's error bar (and the latter to the recording
// store, until writing works again), where each session records, whichever window changed it, to the
// recording store, and ports opened and closed by any window to the window's follower (its tabs).
import { get_session_chunks } from "../../bindings/commands";
import {
  on_recording_changed,
  on_recording_error,
  on_recording_resumed,
  on_serial_data,
  on_serial_data_dropped,
  on_serial_disconnected,
  on_serial_error,
  on_serial_reconnected,
  on_serial_sent,
  on_session_closed,
  on_session_opened,
} from "../../bindings/events";
import type {
  OpenSession,
  ReceivedChunk,
  SerialDataDroppedPayload,
  SerialSentPayload,
  SessionClosedPayload,
} from "../../bindings/records";
import { onEventGap } from "../../bindings/transport";
import { decodeHex } from "../../common/hex";
import { itemsAfter, splitAtHoles } from "./chunkGaps";
import { subscriptions } from "../../common/subscriptions";
import { clearErrorIf, showError } from "../../common/windowError";
import { watchProgramLink } from "./programLink";
import { useRecordingStore } from "./recordingStore";
import { useSessionStore } from "./sessionStore";
import { keepsBack } from "./awaitedChunks";
import { drawFramedViewsAfter } from "./useFramedRecord";
import type { DataBatchItem } from "./sessionTypes";

export const FLUSH_INTERVAL_MS = 33;

const NO_BYTES = new Uint8Array(0);

/** Received chunks waiting for the next fold; taken whole, in arrival order. */
export class ChunkQueue {
  private items: DataBatchItem[] = [];

  /** `keptBack` takes the chunks that are not to be queued (see awaitedChunks). */
  constructor(private readonly keptBack: (item: DataBatchItem) => boolean = () => false) {}

  push(chunk: ReceivedChunk): void {
    const { seq, line, recording } = chunk;
    this.add({ portName: chunk.port, data: chunk.data, bytes: chunk.bytes, ts: chunk.ts, mark: { seq, line, recording } });
  }

  /** A send of any window, in its place among the received chunks. */
  pushSent(sent: SerialSentPayload): void {
    const decoded = decodeHex(sent.hex);
    const bytes = decoded.ok ? decoded.bytes : NO_BYTES;
    const { seq, line, recording } = sent;
    this.add({ portName: sent.port, data: sent.data, bytes, ts: sent.ts, direction: "tx", mark: { seq, line, recording } });
  }

  /** Chunks that were held back or asked for go before everything queued since. */
  putFirst(items: readonly DataBatchItem[]): void {
    this.items = [...items, ...this.items];
  }

  /** A gap in the data, kept in its place among the chunks. */
  pushDropped(payload: SerialDataDroppedPayload, recorded: boolean): void {
    const gap = { bytes: payload.bytes, recorded };
    this.add({ portName: payload.port, data: "", bytes: NO_BYTES, ts: payload.ts, gap });
  }

  private add(item: DataBatchItem): void {
    if (!this.keptBack(item)) this.items.push(item);
  }

  get size(): number {
    return this.items.length;
  }

  take(): DataBatchItem[] {
    const taken = this.items;
    this.items = [];
    return taken;
  }
}

// Frame times come in whole frames (16.7 ms at 60 Hz): two of them make a fold.
const FRAME_SLACK_MS = 4;

export interface FoldClock {
  /** Data was queued: a fold is due at the next frame an interval after the last one. */
  wake(): void;
  stop(): void;
}

/**
 * Hands a non-empty queue to `apply` at most once an interval, on the frame clock: the first animation
 * frame at least an interval after the last fold takes the queue and the views draw it in that same
 * frame, so a chunk waits for its fold and not then for a frame as well. Where frames stop (a hidden
 * window) a timer folds two intervals after the data came. Nothing runs while the queue is empty.
 */
export function startFoldClock(
  queue: ChunkQueue,
  apply: (items: DataBatchItem[]) => void,
  intervalMs = FLUSH_INTERVAL_MS,
): FoldClock {
  let lastFold = -Infinity;
  let frame = 0;
  let timer = 0;
  let stopped = false;

  const fold = (at: number) => {
    lastFold = at;
    if (frame !== 0) cancelAnimationFrame(frame);
    window.clearTimeout(timer);
    frame = timer = 0;
    if (queue.size > 0) apply(queue.take());
  };
  const onFrame = (time: number) => {
    frame = 0;
    if (time - lastFold < intervalMs - FRAME_SLACK_MS) {
      frame = requestAnimationFrame(onFrame);
      return;
    }
    drawFramedViewsAfter(() => fold(time));
  };
  return {
    wake() {
      if (stopped || queue.size === 0) return;
      if (frame === 0) frame = requestAnimationFrame(onFrame);
      if (timer === 0) timer = window.setTimeout(() => fold(performance.now()), 2 * intervalMs);
    },
    stop() {
      stopped = true;
      if (frame !== 0) cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    },
  };
}

/**
 * What a fold takes of a batch: the chunks up to each port's first hole in the numbering. What follows a
 * hole waits while the missed chunks are asked for; then they and what waited go first in the queue.
 * Asking fails only when the session is gone: what waited is then folded after a marker.
 */
export function holeFiller(
  queue: ChunkQueue,
  isRecording: (port: string) => boolean,
  wake: () => void,
  ask: typeof get_session_chunks = get_session_chunks,
): HoleFiller {
  const waiting = new Map<string, DataBatchItem[]>();
  const lastSeqOf = (port: string) => useSessionStore.getState().sessions.get(port)?.lastSeq;
  const release = (port: string, first: DataBatchItem[]) => {
    queue.putFirst([...first, ...(waiting.get(port) ?? [])]);
    waiting.delete(port);
    wake();
  };
  const fill = (port: string, after: number, held: DataBatchItem[]) => {
    waiting.set(port, held);
    ask(port, after).then(
      (history) => release(port, itemsAfter(port, history, after, isRecording(port))),
      () => {
        const ts = held[0]?.ts ?? Date.now();
        release(port, after === 0 ? [] : [{ portName: port, data: "", bytes: NO_BYTES, ts, gap: { bytes: null, recorded: isRecording(port) } }]);
      },
    );
  };
  return {
    take(items) {
      const split = splitAtHoles(items, lastSeqOf, new Set(waiting.keys()));
      for (const [port, held] of split.held) {
        const already = waiting.get(port);
        if (already) already.push(...held);
        else fill(port, split.holes.get(port) ?? 0, held);
      }
      return split.ready;
    },
    catchUp(port) {
      const last = lastSeqOf(port);
      if (last === undefined || last === 0 || waiting.has(port)) return;
      fill(port, last, []);
    },
  };
}

export interface HoleFiller {
  /** The chunks of `items` that may be folded now; the rest wait for what is missing before them. */
  take(items: DataBatchItem[]): DataBatchItem[];
  /** Asks for whatever of `port` came after the window's last chunk of it (a window that starts late). */
  catchUp(port: string): void;
}

/** The error bar's text for failed writes into the recording of `port`. */
export function recordingFailureText(port: string, error: string): string {
  return `${recordingFailurePrefix(port)}${error}`;
}

function recordingFailurePrefix(port: string): string {
  return `${port}: recording write failed: `;
}

/** What a window does when any window (or the program) opens a port or ends an opening. */
export interface SessionFollower {
  /** Heard before any data of the opening. */
  opened: (session: OpenSession) => void;
  closed: (payload: SessionClosedPayload) => void;
  /** Events were missed (the event socket was closed a while): what the program holds is asked for. */
  missed: () => void;
}

export interface SessionFeedOptions {
  /** Only this session's events are taken (a detached window); every session's when absent. */
  onlySession?: string;
  /** Told once received data and the follower's events reach this window (or their subscriptions failed). */
  onDataLive?: () => void;
  follow?: SessionFollower;
}

/** Subscribes to the session events and starts the flush; returns the function that undoes both. */
export function startSessionFeed({ onlySession, onDataLive, follow }: SessionFeedOptions = {}): () => void {
  const { keep, add, stopAll } = subscriptions();
  const wanted = (key: string) => onlySession === undefined || key === onlySession;
  const sessions = () => useSessionStore.getState();

  // The events come while the program answers; the window shows when it stops answering.
  add(watchProgramLink());
  // Chunks of a session the window is about to show wait for its record (see awaitedChunks).
  const hasRecord = (key: string) => sessions().sessions.has(key);
  const queue = new ChunkQueue((item) => keepsBack(item, hasRecord));
  // The marker says whether the recording kept the bytes: the session records when the gap comes.
  const isRecording = (key: string) => Object.hasOwn(useRecordingStore.getState().sessionFoldersByPort, key);
  const holes = holeFiller(queue, isRecording, () => clock.wake());
  const clock = startFoldClock(queue, (items) => sessions().appendDataBatch(holes.take(items)));
  add(clock.stop);
  const queued = (push: () => void) => {
    push();
    clock.wake();
  };
  // Heard before any data of an opening, so subscribed first.
  const following = follow
    ? [
        on_session_opened((session) => wanted(session.portName) && follow.opened(session)),
        on_session_closed((payload) => wanted(payload.port) && follow.closed(payload)),
      ]
    : [];
  for (const subscription of following) keep(subscription);
  if (follow) add(onEventGap(follow.missed));
  const data = on_serial_data((payload) => wanted(payload.port) && queued(() => queue.push(payload)));
  keep(data);
  if (onDataLive) void Promise.allSettled([data, ...following]).then(onDataLive);
  // A detached window starts from the hand-over: what came since, before it heard, is asked for.
  if (onlySession !== undefined) void data.then(() => holes.catchUp(onlySession));
  keep(on_serial_sent((payload) => wanted(payload.port) && queued(() => queue.pushSent(payload))));
  keep(
    on_serial_data_dropped(
      (payload) => wanted(payload.port) && queued(() => queue.pushDropped(payload, isRecording(payload.port))),
    ),
  );
  keep(
    on_serial_error((payload) => {
      if (!wanted(payload.port)) return;
      sessions().setStatus(payload.port, "waiting");
      showError(`${payload.port}: ${payload.error}`);
    }),
  );
  keep(
    on_serial_disconnected((payload) => wanted(payload.session_key) && sessions().setStatus(payload.session_key, "waiting")),
  );
  keep(
    on_serial_reconnected(
      (payload) => wanted(payload.session_key) && sessions().setStatus(payload.session_key, "connected"),
    ),
  );
  // Another window (or this one) started, stopped, saved or moved a recording: every window follows.
  keep(
    on_recording_changed(
      (payload) => wanted(payload.port) && useRecordingStore.getState().followRecording(payload.port, payload.relFolderPath),
    ),
  );
  // Writes into a port's recording started failing (a full disk, a deleted folder); it goes on.
  keep(
    on_recording_error((payload) => {
      if (!wanted(payload.port)) return;
      useRecordingStore.getState().recordingFailed(payload.port, payload.error);
      showError(recordingFailureText(payload.port, payload.error));
    }),
  );
  // They work again (room on the disk, the folder back): the failure is no longer true.
  keep(
    on_recording_resumed((payload) => {
      if (!wanted(payload.port)) return;
      useRecordingStore.getState().recordingResumed(payload.port);
      clearErrorIf((text) => text.startsWith(recordingFailurePrefix(payload.port)));
    }),
  );

  return stopAll;
}
