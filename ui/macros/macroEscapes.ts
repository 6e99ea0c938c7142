// The escapes a text payload may hold.

/**
 * The escapes of a text payload, replaced in this order over the whole text:
 * \r\n, \r, \n, \t, then \\ (so a backslash before \n stays a backslash).
 */
export function decodeMacroEscapes(payload: string): string {
  return payload
    .replaceAll("\\r\\n", "\r\n")
    .replaceAll("\\r", "\r")
    .replaceAll("\\n", "\n")
    .replaceAll("\\t", "\t")
    .replaceAll("\\\\", "\\");
}
