// Vault-relative paths, "/"-separated.

/** The text after the last "/", or the whole path. */
export function lastPathPart(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** `path` with its `from` part replaced by `to`, when it is `from` or lies inside it; otherwise null. */
export function movedPath(path: string, from: string, to: string): string | null {
  if (path === from) return to;
  return path.startsWith(`${from}/`) ? to + path.slice(from.length) : null;
}
