// Waits for what a journey checks to come true, polling, with a deadline: never a fixed sleep.

/** Resolves once `check` answers true; throws, naming `what`, when `ms` pass first. */
export async function eventually(check: () => boolean | Promise<boolean>, what: string, ms = 30_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
