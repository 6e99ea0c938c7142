// The shell's own facilities ("plugin:" commands) that the windows call directly.
import { anything, text } from "../bindings/decode";
import { invoke } from "../bindings/transport";

export const VAULT_FOLDERS = ["Lumadorix", "Vault"] as const;

export function homeDir(): Promise<string> {
  return invoke("plugin:path|resolve_directory", { directory: "home" }, text);
}

export function joinPath(paths: string[]): Promise<string> {
  return invoke("plugin:path|join", { paths }, text);
}

/** The default vault root: the home folder joined with the two vault folder names. */
export async function defaultVaultPath(): Promise<string> {
  const home = await homeDir();
  return joinPath([home, ...VAULT_FOLDERS]);
}

export function appVersion(): Promise<string> {
  return invoke("plugin:app|version", {}, text);
}

export interface WindowRequest {
  label: string;
  url: string;
  title: string;
  width: number;
  height: number;
  minWidth: number;
  minHeight: number;
}

export function createWebviewWindow(request: WindowRequest): Promise<unknown> {
  return invoke("plugin:webview|create_webview_window", { options: request }, anything);
}
