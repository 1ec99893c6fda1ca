// What a process that will not finish is doing: every thread's stack, for a failure message.
import { spawnSync } from "node:child_process";

export function threadStacks(pid: number | undefined): string {
  if (!pid) return "(no process)";
  const gdb = spawnSync("gdb", ["-p", String(pid), "-batch", "-nx", "-ex", "thread apply all bt 16"], {
    encoding: "utf8",
    timeout: 30_000,
  });
  if (gdb.error) return `(gdb could not run: ${gdb.error.message})`;
  return gdb.stdout
    .split("\n")
    .filter((line) => /^Thread |^#/.test(line))
    .join("\n");
}
