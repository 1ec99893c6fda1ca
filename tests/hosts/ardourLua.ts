// ardour7-lua, Ardour 7's headless Lua session tool, driven one step at a time.
import { execFileSync, type ChildProcess } from "node:child_process";
import { cpSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { bundles, type HostRun, until } from "./hostSupport.ts";

/** ardour7-lua in interactive mode (-i: it runs each line of stdin as it arrives, where it
    would otherwise read stdin to its end first); each step ends with a marker line it prints. */
export class ArdourLua {
  private output = "";
  private step = 0;
  readonly child: ChildProcess;

  constructor(
    private readonly r: HostRun,
    env: NodeJS.ProcessEnv,
  ) {
    this.child = r.start("ardour7-lua", ["-i"], env, { stdin: true });
    this.child.stdout!.on("data", (chunk: Buffer) => (this.output += chunk.toString("utf8")));
  }

  /** Runs the statements in order (one Lua chunk each) and waits until Ardour has printed the step's marker; returns what they printed. */
  async run(statements: string[], timeoutMs = 30_000): Promise<string> {
    const marker = `@@step-${++this.step}`;
    const from = this.output.length;
    this.child.stdin!.write([...statements, `print("${marker}"); io.stdout:flush()`].join("\n") + "\n");
    await until(() => this.output.includes(marker, from) || this.child.exitCode !== null, timeoutMs, `Ardour to finish: ${statements.join("; ").slice(0, 300)}`, () => this.r.log(this.child).slice(-1500));
    if (!this.output.includes(marker, from)) throw new Error(`ardour7-lua exited (${this.child.exitCode}) during: ${statements.join("; ")}\n${this.r.log(this.child)}`);
    const said = this.output.slice(from, this.output.indexOf(marker, from));
    if (/^Error:/m.test(said)) throw new Error(`Lua error during ${statements.join("; ")}:\n${said}`);
    return said;
  }
}

/**
 * The environment for an Ardour of this run that finds the probed plug-ins: the LV2 bundle
 * through LV2_PATH, the VST3 bundle in ~/.vst3, indexed by Ardour's own scanner as its plug-in
 * manager would (ardour7-lua only reads that index).
 */
export function ardourEnvironment(r: HostRun): NodeJS.ProcessEnv {
  const vst3 = join(r.home, ".vst3");
  mkdirSync(vst3, { recursive: true });
  cpSync(join(bundles.probed.vst3, "Tindle.vst3"), join(vst3, "Tindle.vst3"), { recursive: true });
  // Ardour takes a scan made in the same second as the bundle's copy for out of date.
  execFileSync("find", [vst3, "-exec", "touch", "-d", "1 hour ago", "{}", "+"]);
  execFileSync("/usr/lib/ardour7/ardour-vst3-scanner", ["-f", "-q", join(vst3, "Tindle.vst3")], { env: { ...r.environment(), LD_LIBRARY_PATH: "/usr/lib/ardour7" }, timeout: 60_000 });
  return r.environment({ lv2: bundles.probed.lv2 });
}

/** The Lua expression that makes a Tindle plug-in of this format for the session. */
export const newTindle = {
  LV2: 'ARDOUR.LuaAPI.new_plugin(Session, "urn:ostrel:tindle", ARDOUR.PluginType.LV2, "")',
  VST3: 'ARDOUR.LuaAPI.new_plugin(Session, "Tindle", ARDOUR.PluginType.VST3, "")',
};
