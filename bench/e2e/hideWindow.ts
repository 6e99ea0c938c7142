// Hides a window of a virtual display the way minimising hides it from the page: the window is
// unmapped, so the web view stops drawing and its page's document turns hidden. Xvfb runs no window
// manager to ask, so the benchmark speaks the X protocol itself: connection set-up (the display wants
// no authorisation), one UnmapWindow or MapWindow, and a GetInputFocus whose reply says the server has
// handled the request before it.

import { execFileSync } from "node:child_process";
import { connect } from "node:net";

/** The ids of the top-level windows of `display` (":99") that are mapped and have `name` as title. */
export function windowsNamed(display: string, name: string): number[] {
  const tree = execFileSync("xwininfo", ["-root", "-children", "-display", display], { encoding: "utf8" });
  const ids: number[] = [];
  for (const match of tree.matchAll(/^\s+(0x[0-9a-f]+) "([^"]*)"/gm)) {
    if (match[2] === name) ids.push(Number(match[1]));
  }
  return ids;
}

/** Unmaps (`visible` false) or maps `window` on `display` and waits until the server has done it. */
export async function setWindowMapped(display: string, window: number, visible: boolean): Promise<void> {
  const socket = connect(`/tmp/.X11-unix/X${display.replace(/^:/, "").split(".")[0]}`);
  let received = Buffer.alloc(0);
  const waitFor = (bytes: () => number) =>
    new Promise<void>((done, fail) => {
      const check = () => {
        if (received.length >= bytes()) {
          socket.off("data", onData);
          done();
        }
      };
      const onData = (chunk: Buffer) => {
        received = Buffer.concat([received, chunk]);
        check();
      };
      socket.on("data", onData);
      socket.once("error", fail);
      check();
    });
  await new Promise<void>((done, fail) => socket.once("connect", done).once("error", fail));
  // Set-up: little-endian, protocol 11.0, no authorisation.
  const setup = Buffer.alloc(12);
  setup.write("l", 0);
  setup.writeUInt16LE(11, 2);
  socket.write(setup);
  await waitFor(() => 8);
  if (received[0] !== 1) throw new Error("the X server refused the connection");
  const setupLength = 8 + 4 * received.readUInt16LE(6);
  await waitFor(() => setupLength);
  received = received.subarray(setupLength);
  const request = Buffer.alloc(12);
  request.writeUInt8(visible ? 8 : 10, 0); // MapWindow, UnmapWindow
  request.writeUInt16LE(2, 2);
  request.writeUInt32LE(window, 4);
  request.writeUInt8(43, 8); // GetInputFocus
  request.writeUInt16LE(1, 10);
  socket.write(request);
  await waitFor(() => 32);
  socket.destroy();
}
