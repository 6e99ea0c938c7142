// Test helpers for chunks as the program sends them.

/** The base64 text of `bytes`, as the program writes it. */
export function encodeBase64ForTest(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}
