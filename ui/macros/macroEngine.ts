// Runs the armed macros of one panel: triggers fire on received lines of the
// active port (a line in pieces once it is whole), schedules send on their
// interval a given number of times. No React here; the panel owns one engine
// and tells it what changes.

import type { Macro, ReceivedChunk } from "../bindings/records";
import { macroRunMode } from "./macroModes";
import { scheduleDelay, scheduleDone } from "./macroSchedules";
import { firedTriggers } from "./macroTriggers";
import { TriggerLines } from "./triggerLines";

export interface MacroEngineHost {
  /** Whether the panel can send right now (an active, connected session). */
  canSend: () => boolean;
  /** The port whose received data the triggers watch, or null. */
  activePort: () => string | null;
  /** The current list, in list order; triggers use the saved pattern from the next chunk on. */
  macros: () => readonly Macro[];
  /** Sends one macro through the current send action. */
  send: (macro: Macro) => void;
  /** Told whenever the armed set changes. */
  changed: () => void;
}

interface Schedule {
  timer: ReturnType<typeof setInterval>;
  sent: number;
}

export class MacroEngine {
  private readonly armedIds = new Set<string>();
  private readonly schedules = new Map<string, Schedule>();
  // Every port's text, armed or not, so that a line begun before arming or before its port became
  // active is whole when it ends.
  private readonly lines = new TriggerLines();

  constructor(private readonly host: MacroEngineHost) {}

  get armed(): ReadonlySet<string> {
    return this.armedIds;
  }

  isArmed(id: string): boolean {
    return this.armedIds.has(id);
  }

  /** How often a running schedule has sent, or null when it does not run. */
  sentCount(id: string): number | null {
    return this.schedules.get(id)?.sent ?? null;
  }

  /** Arms a triggered or scheduled macro, or disarms it when it is armed. Button macros are never armed. */
  toggle(macro: Macro): void {
    if (this.armedIds.has(macro.id)) this.disarm(macro.id);
    else this.arm(macro);
  }

  arm(macro: Macro): void {
    const mode = macroRunMode(macro);
    if (mode === "manual" || this.armedIds.has(macro.id) || !this.host.canSend()) return;
    this.armedIds.add(macro.id);
    if (mode === "scheduled") this.startSchedule({ ...macro });
    this.host.changed();
  }

  disarm(id: string): void {
    if (!this.armedIds.delete(id)) return;
    this.stopSchedule(id);
    this.host.changed();
  }

  disarmAll(): void {
    if (this.armedIds.size === 0) return;
    for (const id of [...this.schedules.keys()]) this.stopSchedule(id);
    this.armedIds.clear();
    this.host.changed();
  }

  /** Disarms every armed macro that the reloaded list no longer holds. */
  keepOnly(macros: readonly Macro[]): void {
    const present = new Set(macros.map((m) => m.id));
    for (const id of [...this.armedIds]) if (!present.has(id)) this.disarm(id);
  }

  /** Called when the panel's connection changes: losing the ability to send disarms everything. */
  connectionChanged(): void {
    if (!this.host.canSend()) this.disarmAll();
  }

  /** One received chunk ("serial-data"); only the active port's data is tested. */
  receive(payload: Pick<ReceivedChunk, "port" | "data">): void {
    const chunk = this.lines.take(payload.port, payload.data);
    if (this.armedIds.size === 0 || !this.host.canSend()) return;
    const port = this.host.activePort();
    if (port === null || payload.port !== port) return;
    const { fired, onOpenLine } = firedTriggers(this.host.macros(), this.armedIds, chunk);
    this.lines.firedOnOpenLine(port, onOpenLine);
    for (const macro of fired) this.host.send(macro);
  }

  /** The port's unfinished line will not be completed: bytes of it were lost, or its session closed. */
  lineCut(port: string): void {
    this.lines.cut(port);
  }

  /** Stops every timer; the panel is going away. */
  dispose(): void {
    for (const id of [...this.schedules.keys()]) this.stopSchedule(id);
    this.armedIds.clear();
  }

  // A schedule keeps the payload and settings it was armed with until it is stopped.
  private startSchedule(macro: Macro): void {
    const schedule: Schedule = {
      sent: 0,
      timer: setInterval(() => {
        if (this.host.canSend()) {
          this.host.send(macro);
          schedule.sent += 1;
        }
        if (scheduleDone(macro, schedule.sent)) this.disarm(macro.id);
      }, scheduleDelay(macro)),
    };
    this.schedules.set(macro.id, schedule);
  }

  private stopSchedule(id: string): void {
    const schedule = this.schedules.get(id);
    if (schedule === undefined) return;
    clearInterval(schedule.timer);
    this.schedules.delete(id);
  }
}
