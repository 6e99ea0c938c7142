// How a macro's payload is decoded for sending: the escapes of a text payload,
// the numbers of a hex payload (read by the hex module's lenient parser).

import type { Macro } from "../bindings/records";
import { parseMacroHex } from "../common/hex";
import type { Payload } from "../session/sender";
import { decodeMacroEscapes } from "./macroEscapes";
import { macroPayloadMode } from "./macroModes";

/** What sending a macro hands to the shell's send action, beside the payload as typed. */
export function macroSendData(macro: Pick<Macro, "mode" | "payload">): Payload {
  return macroPayloadMode(macro) === "hex"
    ? { kind: "bytes", bytes: parseMacroHex(macro.payload) }
    : { kind: "text", data: decodeMacroEscapes(macro.payload) };
}
