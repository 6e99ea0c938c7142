// The macro the tests build from: an id, its label the same, an empty text payload.
import type { Macro } from "../bindings/records";

export function macro(id: string, change: Partial<Macro> = {}): Macro {
  return { id, label: id, payload: "", mode: "text", ...change };
}
