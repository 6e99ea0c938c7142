// Busy threads beside a benchmark, so its figures are taken on a machine that is not idle: each is a
// child process spinning on one core until it is stopped.
import { spawn, type ChildProcess } from "node:child_process";

export interface CpuHog {
  threads: number;
  stop(): Promise<void>;
}

/** Starts `threads` busy loops; `stop` ends exactly those processes. */
export function startCpuHog(threads: number): CpuHog {
  const children: ChildProcess[] = [];
  for (let i = 0; i < threads; i++) {
    children.push(spawn(process.execPath, ["-e", "for (;;) {}"], { stdio: "ignore" }));
  }
  return {
    threads,
    stop: async () => {
      await Promise.all(
        children.map(
          (child) =>
            new Promise<void>((done) => {
              if (child.exitCode !== null || child.signalCode !== null) return done();
              child.once("exit", () => done());
              child.kill("SIGKILL");
            }),
        ),
      );
    },
  };
}
