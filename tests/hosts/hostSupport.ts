// Real plug-in hosts around Tindle: where the bundles are, the host probe's reports (the
// test-only copies of the bundles write them, see native/tests/hostprobe), processes in their
// own process groups, JACK's transport as a timebase master, and waits with deadlines.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { makeClip } from "../../page/src/audio/clip.ts";
import { clipToWav } from "../../page/src/audio/wav.ts";
import type { DrumTake } from "../e2e/drumTake.ts";
import { privateEnvironment, repoRoot } from "../e2e/tindleApp.ts";
import { readWav } from "../e2e/wavFiles.ts";
import { jackPortNames } from "../e2e/jackListing.ts";

export { repoRoot };

const native = join(repoRoot, "build/native");
export const jackTool = join(native, "tindle-jack-io");
export const lv2Uri = "urn:ostrel:tindle";

/** The shipped bundles and their probed test copies (same ids), one folder each. */
export const bundles = {
  shipped: { lv2: join(native, "Tindle_artefacts/Release/LV2"), vst3: join(native, "Tindle_artefacts/Release/VST3") },
  probed: { lv2: join(native, "hostprobe/LV2"), vst3: join(native, "hostprobe/VST3") },
};

export const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Polls probe every 50 ms until it returns something truthy; the error names what was awaited and what was last seen. */
export async function until<T>(probe: () => T | undefined | false | null, timeoutMs: number, what: string, lastSeen: () => unknown = () => undefined): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; last seen: ${JSON.stringify(lastSeen() ?? value).slice(0, 1500)}`);
    await sleep(50);
  }
}

export interface ProbeSession {
  uiState: string;
  srcName: string;
  srcBpm: number;
  srcDemo: boolean;
  srcWavBytes: number;
}

export interface InstanceReport {
  instance: number;
  alive: boolean;
  nowMs: number;
  createdMs: number;
  firstBlockMs: number;
  lastBlockMs: number;
  blocks: number;
  prepareCalls: number;
  sampleRate: number;
  blockSize: number;
  hostBpm: number;
  capturing: boolean;
  captureWritePos: number;
  captureSampleRate: number;
  audioAllocations: number;
  blockAllocations: number;
  firstAllocation: string;
  editors: number;
  editorOpenedMs: number;
  directOutputOpen: boolean;
  commandsDone: number;
  feeding: boolean;
  wrapper: string;
  session: ProbeSession;
}

export interface PageReport {
  statusRecords: number;
  restores: number;
  firstReadyMs: number;
  pageMessages: string[];
  lastStatus: Record<string, unknown> | null;
}

/** A private folder for one host run: HOME, the probe's reports, the host's files. */
export class HostRun {
  readonly home = mkdtempSync(join(tmpdir(), "tindle-host-"));
  readonly probeDir = join(this.home, "probe");
  private readonly children: ChildProcess[] = [];
  private readonly logs = new Map<ChildProcess, string>();

  constructor() {
    mkdirSync(this.probeDir, { recursive: true });
  }

  /** The private environment plus the probe folder and where LV2 and VST3 plug-ins are found. */
  environment(plugins: { lv2?: string; vst3?: string } = {}): NodeJS.ProcessEnv {
    return {
      ...privateEnvironment(this.home),
      TINDLE_PROBE_DIR: this.probeDir,
      LV2_PATH: plugins.lv2 ?? join(this.home, "no-lv2"),
      VST3_PATH: plugins.vst3 ?? join(this.home, "no-vst3"),
    };
  }

  /** Starts a process with setsid (its own group), keeping the tail of its output for failure messages. */
  start(command: string, args: string[], env: NodeJS.ProcessEnv, options: { stdin?: boolean; cwd?: string } = {}): ChildProcess {
    const child = spawn(command, args, { cwd: options.cwd ?? this.home, env, detached: true, stdio: [options.stdin ? "pipe" : "ignore", "pipe", "pipe"] });
    this.logs.set(child, "");
    const keep = (chunk: Buffer) => this.logs.set(child, ((this.logs.get(child) ?? "") + chunk.toString("utf8")).slice(-6000));
    child.stdout!.on("data", keep);
    child.stderr!.on("data", keep);
    this.children.push(child);
    return child;
  }

  log(child: ChildProcess): string {
    return this.logs.get(child) ?? "";
  }

  /** Resolves with the exit code once the process has ended, or rejects after timeoutMs. */
  exited(child: ChildProcess, timeoutMs: number, what: string): Promise<number> {
    if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode ?? 128);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`timed out after ${timeoutMs} ms waiting for ${what} to exit; its output:\n${this.log(child)}`)), timeoutMs);
      child.once("exit", (code) => {
        clearTimeout(timer);
        resolve(code ?? 128);
      });
    });
  }

  instance(n: number): InstanceReport | undefined {
    return readJson<InstanceReport>(join(this.probeDir, `instance-${n}.json`));
  }

  /** One line per processor report: instance, alive, blocks, host tempo, wrapper. */
  summary(): string[] {
    return readdirSync(this.probeDir)
      .flatMap((f) => (/^instance-\d+\.json$/.test(f) ? [readJson<InstanceReport>(join(this.probeDir, f))] : []))
      .map((r) => (r ? `${r.instance} alive=${r.alive} blocks=${r.blocks} bpm=${r.hostBpm} ${r.wrapper}` : "unreadable"));
  }

  /** The reports of every processor alive now, in creation order. */
  aliveInstances(): InstanceReport[] {
    return readdirSync(this.probeDir)
      .flatMap((f) => (/^instance-\d+\.json$/.test(f) ? [readJson<InstanceReport>(join(this.probeDir, f))] : []))
      .filter((r): r is InstanceReport => r !== undefined && r.alive)
      .sort((a, b) => a.instance - b.instance);
  }

  page(): PageReport | undefined {
    return readJson<PageReport>(join(this.probeDir, "page.json"));
  }

  /** Waits for instance n's report to satisfy accept. */
  waitInstance(n: number, accept: (r: InstanceReport) => boolean, what: string, timeoutMs = 30_000): Promise<InstanceReport> {
    return until(() => {
      const r = this.instance(n);
      return r && accept(r) ? r : undefined;
    }, timeoutMs, `instance ${n}: ${what}`, () => ({ [n]: this.instance(n), all: this.summary() }));
  }

  waitPage(accept: (r: PageReport) => boolean, what: string, timeoutMs = 30_000): Promise<PageReport> {
    return until(() => {
      const r = this.page();
      return r && accept(r) ? r : undefined;
    }, timeoutMs, `the page: ${what}`, () => this.page());
  }

  /** Hands instance n a probe command and waits until it has run. */
  async command(n: number, line: string, timeoutMs = 20_000): Promise<InstanceReport> {
    const before = this.instance(n)?.commandsDone ?? 0;
    const file = join(this.probeDir, `command-${n}`);
    writeFileSync(`${file}.new`, line);
    renameSync(`${file}.new`, file);
    return this.waitInstance(n, (r) => r.commandsDone > before, `command "${line}" done`, timeoutMs);
  }

  /** The processor's state blob, as the host would get it. */
  async stateBlob(n: number): Promise<Buffer> {
    const path = join(this.home, `state-${n}-${Date.now()}.bin`);
    await this.command(n, `dumpState ${path}`);
    return readFileSync(path);
  }

  /** Kills every process group this run started and removes its folder. */
  async dispose() {
    for (const child of this.children.splice(0)) killGroup(child);
    rmSync(this.home, { recursive: true, force: true });
  }
}

function readJson<T>(path: string): T | undefined {
  try {
    return JSON.parse(readFileSync(path, "utf8")) as T;
  } catch {
    return undefined;
  }
}

export function killGroup(child: ChildProcess) {
  try {
    if (child.pid) process.kill(-child.pid, "SIGKILL");
  } catch {
    // already gone
  }
}

/** JACK's transport rolling at bpm with jack_transport as the timebase master, until stopped. */
export function jackTransportMaster(run: HostRun, bpm: number): { stop: () => void } {
  const child = run.start("jack_transport", [], { ...process.env }, { stdin: true });
  child.stdin!.write(`tempo ${bpm}\nmaster\nplay\n`);
  return {
    stop: () => {
      child.stdin!.write("stop\n");
      child.stdin!.end();
      killGroup(child);
    },
  };
}

/** Waits until the JACK server no longer knows a client of this name. */
export function waitJackClientGone(name: string, seconds = 15) {
  execFileSync(jackTool, ["--wait-gone", name, "--wait", String(seconds)], { stdio: "inherit" });
}

/** Ports of one JACK client. */
export function jackPorts(client: string): string[] {
  return jackPortNames()
    .filter((l) => l.startsWith(`${client}:`));
}

/** Frames of a 16-bit stereo WAV of the given byte size (44-byte header). */
export const wavFrames16Stereo = (bytes: number) => (bytes - 44) / 4;

export function bundleExists(folder: string, name: string): boolean {
  return existsSync(join(folder, name));
}

/** The take played slower (tape-style, pitch and all) so its groove runs at bpm; written beside it. */
export function retimedTake(take: DrumTake, bpm: number): DrumTake {
  const pcm = readWav(readFileSync(take.path));
  const ratio = take.bpm / bpm;
  const frames = Math.floor(pcm.channels[0].length * ratio);
  const channels = pcm.channels.map((source) =>
    Float32Array.from({ length: frames }, (_, i) => {
      const at = i / ratio;
      const k = Math.floor(at);
      const next = source[Math.min(k + 1, source.length - 1)];
      return source[k] + (next - source[k]) * (at - k);
    }),
  );
  const path = take.path.replace(/\.wav$/, `-${bpm}.wav`);
  writeFileSync(path, clipToWav(makeClip(pcm.sampleRate, channels)));
  return { path, bpm, loopSec: take.loopSec * ratio, seconds: frames / pcm.sampleRate };
}
