// One wrapper per native command, each with the decoder of its answer. Each returns the call's promise
// unchanged: callers decide between the error bar, the console and silence. An answer that is not what
// the command answers rejects the call (see `invoke`).
import { listOf, none, nullable, text } from "./decode";
import {
  type Comment,
  commentList,
  commentsAt,
  downloadEvent,
  type DownloadEvent,
  logEntryList,
  type Macro,
  macroList,
  notice,
  openSessionList,
  portList,
  type PortSettings,
  sessionHistory,
  updaterOffer,
  vaultTree,
  wsStatus,
} from "./records";
import { Channel, invoke } from "./transport";

const texts = listOf(text, "a list of texts");

/** Leaves out keys whose value is undefined (a `Macro` without its optional fields). */
function defined<T extends object>(value: T): T {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;
}

export const list_ports = () => invoke("list_ports", {}, portList);

/** With `relFolderPath`, the port records into that vault folder from its first received byte on. */
/** A port's name and settings as the open commands take them. */
const openArgs = (portName: string, settings: PortSettings) => ({
  portName,
  baudRate: settings.baudRate,
  dataBits: settings.dataBits,
  parity: settings.parity,
  stopBits: settings.stopBits,
  flowControl: settings.flowControl,
});
export const open_port = (portName: string, settings: PortSettings, relFolderPath: string | null = null) =>
  invoke("open_port", { ...openArgs(portName, settings), relFolderPath }, none);
/**
 * Opens the port recording into a new "Auto Log" folder from its first received byte on; the folder is
 * made only once the device is open, so a port that cannot be opened leaves nothing in the vault.
 * Answers the folder, or null when none could be made (the port is then open, unrecorded).
 */
export const open_port_with_autolog = (portName: string, settings: PortSettings) =>
  invoke(
    "open_port_with_autolog",
    openArgs(portName, settings),
    nullable(text),
  );
export const get_open_sessions = () => invoke("get_open_sessions", {}, openSessionList);
/** The session's latest chunks numbered after `afterSeq`, for a window that missed them. */
export const get_session_chunks = (portName: string, afterSeq: number) =>
  invoke("get_session_chunks", { portName, afterSeq }, sessionHistory);

export const close_port = (portName: string) => invoke("close_port", { portName }, none);
export const send_data = (portName: string, data: string) => invoke("send_data", { portName, data }, none);
export const reset_port = (portName: string) => invoke("reset_port", { portName }, none);
export const set_baud_rate = (portName: string, baudRate: number) =>
  invoke("set_baud_rate", { portName, baudRate }, none);
export const send_break = (portName: string) => invoke("send_break", { portName }, none);
export const send_bytes = (portName: string, bytes: number[]) => invoke("send_bytes", { portName, bytes }, none);
export const start_logging = (portName: string, relFolderPath: string) =>
  invoke("start_logging", { portName, relFolderPath }, none);
export const stop_logging = (portName: string) => invoke("stop_logging", { portName }, none);

export const init_vault = (vaultPath: string) => invoke("init_vault", { vaultPath }, none);
export const get_vault_tree = () => invoke("get_vault_tree", {}, vaultTree);
export const create_session_folder = (portName: string, baudRate: number, parentRelPath = "") =>
  invoke("create_session_folder", { portName, baudRate, parentRelPath }, text);
export const create_folder = (parentPath: string, name: string) => invoke("create_folder", { parentPath, name }, none);
export const rename_item = (relPath: string, newName: string) => invoke("rename_item", { relPath, newName }, none);
export const move_item = (relPath: string, newParent: string) => invoke("move_item", { relPath, newParent }, none);
export const delete_item = (relPath: string) => invoke("delete_item", { relPath }, none);
export const open_in_finder = (relPath: string) => invoke("open_in_finder", { relPath }, none);
export const read_log = (relFolderPath: string) => invoke("read_log", { relFolderPath }, logEntryList);
export const read_notes = (relFolderPath: string) => invoke("read_notes", { relFolderPath }, text);
export const write_notes = (relFolderPath: string, content: string) =>
  invoke("write_notes", { relFolderPath, content }, none);
/**
 * Saves `content` over `readText`, the notes as this window last read or saved them there; refused
 * (`NOTES_CHANGED_ELSEWHERE`) when they changed since. Answers the folder written.
 */
export const edit_notes = (relFolderPath: string, readText: string, content: string) =>
  invoke("edit_notes", { relFolderPath, readText, content }, text);
/** The refusal of `edit_notes` for notes that another window (or program) saved since they were read. */
export const NOTES_CHANGED_ELSEWHERE = "The notes were changed elsewhere since they were read";
export const read_comments = (relFolderPath: string) => invoke("read_comments", { relFolderPath }, commentList);
export const write_comments = (relFolderPath: string, comments: Comment[]) =>
  invoke("write_comments", { relFolderPath, comments }, none);
/**
 * One edit applied to the comments as they are now: `put` replaces by id or adds, `remove` drops by id.
 * `seen` holds the existing comments it changes or removes as this window last saw them: the edit is
 * refused when one of them changed since, or is gone while the edit puts it back.
 */
export const edit_comments = (relFolderPath: string, put: Comment[], remove: string[], seen: Comment[]) =>
  invoke("edit_comments", { relFolderPath, put, remove, seen }, commentsAt);

export const create_autolog_folder = (portName: string, baudRate: number) =>
  invoke("create_autolog_folder", { portName, baudRate }, text);
export const save_autolog = (portName: string, oldRelPath: string, newName: string) =>
  invoke("save_autolog", { portName, oldRelPath, newName }, text);
export const scan_autolog_orphans = () => invoke("scan_autolog_orphans", {}, texts);
export const discard_autolog = (relPath: string) => invoke("discard_autolog", { relPath }, none);
export const recover_autolog_orphan = (relPath: string, newName: string) =>
  invoke("recover_autolog_orphan", { relPath, newName }, text);

export const list_macros = () => invoke("list_macros", {}, macroList);
export const save_macro = (entry: Macro) => invoke("save_macro", { entry: defined(entry) }, none);
export const delete_macro = (id: string) => invoke("delete_macro", { id }, none);
export const reorder_macros = (ids: string[]) => invoke("reorder_macros", { ids }, none);

export const get_ws_status = () => invoke("get_ws_status", {}, wsStatus);
export const set_ws_port = (port: number) => invoke("set_ws_port", { port }, none);
export const stop_ws_server = () => invoke("stop_ws_server", {}, none);

export async function open_external_url(url: string): Promise<void> {
  await invoke("open_external_url", { url }, none);
}

/** The maker's current notice, or null; never rejects on the native side. */
export const get_notice = () => invoke("get_notice", {}, nullable(notice));
/** Ends the program and starts it again; never answers. */
export const restart_app = () => invoke("restart_app", {}, none);

export const updater_check = () => invoke("plugin:updater|check", {}, nullable(updaterOffer));

/** Downloads, checks and installs `version`; each download event reaches `onEvent`. */
export async function updater_download_and_install(
  version: string,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const channel = new Channel("plugin:updater|download_and_install", downloadEvent, onEvent);
  try {
    await invoke("plugin:updater|download_and_install", { onEvent: channel, version }, none);
  } finally {
    channel.close();
  }
}
