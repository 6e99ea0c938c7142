// A macro's accent: one of the twelve theme channel colours, by number.

import type { Macro } from "../bindings/records";
import { CHANNEL_COUNT, channelColour } from "../common/channelColours";

/** The macro's channel colour, or null without one (or with a number outside 1–12). */
export function accentColor(macro: Pick<Macro, "color">): string | null {
  const channel = macro.color;
  return channel != null && Number.isInteger(channel) && channel >= 1 && channel <= CHANNEL_COUNT
    ? channelColour(channel)
    : null;
}
