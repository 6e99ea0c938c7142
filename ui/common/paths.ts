// Vault-relative paths, "/"-separated.

/** The text after the last "/", or the whole path. */
export function lastPathPart(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}
