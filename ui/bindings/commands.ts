// One wrapper per native command. Each returns the call's promise unchanged: callers decide
// between the error bar, the console and silence.
import { Channel, invoke } from "./transport";
import type {
  Comment,
  CommentsAt,
  LogEntry,
  Macro,
  OpenSession,
  PortListItem,
  PortSettings,
  VaultNode,
  WsStatus,
} from "./records";

/** Leaves out keys whose value is undefined (a `Macro` without its optional fields). */
function defined<T extends object>(value: T): T {
  return Object.fromEntries(Object.entries(value).filter(([, v]) => v !== undefined)) as T;
}

export const list_ports = () => invoke<PortListItem[]>("list_ports", {});

/** With `relFolderPath`, the port records into that vault folder from its first received byte on. */
export const open_port = (portName: string, settings: PortSettings, relFolderPath: string | null = null) =>
  invoke<null>("open_port", {
    portName,
    baudRate: settings.baudRate,
    dataBits: settings.dataBits,
    parity: settings.parity,
    stopBits: settings.stopBits,
    flowControl: settings.flowControl,
    relFolderPath,
  });
export const get_open_sessions = () => invoke<OpenSession[]>("get_open_sessions", {});

export const close_port = (portName: string) => invoke<null>("close_port", { portName });
export const send_data = (portName: string, data: string) => invoke<null>("send_data", { portName, data });
export const reset_port = (portName: string) => invoke<null>("reset_port", { portName });
export const set_baud_rate = (portName: string, baudRate: number) =>
  invoke<null>("set_baud_rate", { portName, baudRate });
export const send_break = (portName: string) => invoke<null>("send_break", { portName });
export const send_bytes = (portName: string, bytes: number[]) => invoke<null>("send_bytes", { portName, bytes });
export const start_logging = (portName: string, relFolderPath: string) =>
  invoke<null>("start_logging", { portName, relFolderPath });
export const stop_logging = (portName: string) => invoke<null>("stop_logging", { portName });

export const init_vault = (vaultPath: string) => invoke<null>("init_vault", { vaultPath });
export const get_vault_tree = () => invoke<VaultNode[]>("get_vault_tree", {});
export const create_session_folder = (portName: string, baudRate: number, parentRelPath = "") =>
  invoke<string>("create_session_folder", { portName, baudRate, parentRelPath });
export const create_folder = (parentPath: string, name: string) => invoke<null>("create_folder", { parentPath, name });
export const rename_item = (relPath: string, newName: string) => invoke<null>("rename_item", { relPath, newName });
export const move_item = (relPath: string, newParent: string) => invoke<null>("move_item", { relPath, newParent });
export const delete_item = (relPath: string) => invoke<null>("delete_item", { relPath });
export const open_in_finder = (relPath: string) => invoke<null>("open_in_finder", { relPath });
export const read_log = (relFolderPath: string) => invoke<LogEntry[]>("read_log", { relFolderPath });
export const read_notes = (relFolderPath: string) => invoke<string>("read_notes", { relFolderPath });
export const write_notes = (relFolderPath: string, content: string) =>
  invoke<null>("write_notes", { relFolderPath, content });
export const read_comments = (relFolderPath: string) => invoke<Comment[]>("read_comments", { relFolderPath });
export const write_comments = (relFolderPath: string, comments: Comment[]) =>
  invoke<null>("write_comments", { relFolderPath, comments });
/** One edit applied to the comments as they are now: `put` replaces by id or adds, `remove` drops by id. */
export const edit_comments = (relFolderPath: string, put: Comment[], remove: string[]) =>
  invoke<CommentsAt>("edit_comments", { relFolderPath, put, remove });

export const create_autolog_folder = (portName: string, baudRate: number) =>
  invoke<string>("create_autolog_folder", { portName, baudRate });
export const save_autolog = (portName: string, oldRelPath: string, newName: string) =>
  invoke<string>("save_autolog", { portName, oldRelPath, newName });
export const scan_autolog_orphans = () => invoke<string[]>("scan_autolog_orphans", {});
export const discard_autolog = (relPath: string) => invoke<null>("discard_autolog", { relPath });
export const recover_autolog_orphan = (relPath: string, newName: string) =>
  invoke<string>("recover_autolog_orphan", { relPath, newName });

export const list_macros = () => invoke<Macro[]>("list_macros", {});
export const save_macro = (entry: Macro) => invoke<null>("save_macro", { entry: defined(entry) });
export const delete_macro = (id: string) => invoke<null>("delete_macro", { id });
export const reorder_macros = (ids: string[]) => invoke<null>("reorder_macros", { ids });

export const get_ws_status = () => invoke<WsStatus>("get_ws_status", {});
export const set_ws_port = (port: number) => invoke<null>("set_ws_port", { port });
export const stop_ws_server = () => invoke<null>("stop_ws_server", {});

export async function open_external_url(url: string): Promise<void> {
  await invoke<null>("open_external_url", { url });
}

/** The maker's current notice, or null; never rejects on the native side. */
export const get_notice = () => invoke<unknown>("get_notice", {});
/** Ends the program and starts it again; never answers. */
export const restart_app = () => invoke<null>("restart_app", {});

/** An update the updater facility found: the offered version and what it knows of it. */
export interface UpdaterOffer {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}

export const updater_check = () => invoke<UpdaterOffer | null>("plugin:updater|check", {});

/** Downloads, checks and installs `version`; each download event reaches `onEvent`. */
export async function updater_download_and_install<E>(version: string, onEvent: (event: E) => void): Promise<void> {
  const channel = new Channel<E>(onEvent);
  try {
    await invoke<null>("plugin:updater|download_and_install", { onEvent: channel, version });
  } finally {
    channel.close();
  }
}
