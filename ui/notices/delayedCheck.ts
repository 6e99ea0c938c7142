// A one-shot timer that runs only while automatic checking is on: re-armed from the start whenever
// the setting changes, cancelled when it goes off or the window's view leaves.
export class DelayedCheck {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly delayMs: number,
    private readonly run: () => void,
  ) {}

  /** Call at start and on every change of the setting. */
  arm(enabled: boolean): void {
    this.cancel();
    if (!enabled) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.run();
    }, this.delayMs);
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
