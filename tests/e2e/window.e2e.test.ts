// The Tindle window as a user sees it when it opens, and what scripts/launch.sh (the second half
// of scripts/run.sh) leaves behind when the window's close button is pressed.
//
// The web view is a native X window embedded in the editor. If it is placed before the window
// has laid out its title bar, it covers the title bar with its close button and leaves a band
// above the drag strip. Each launch checks where the embedded window sits, and that the close
// button is drawn, by screenshot. TINDLE_WINDOW_LAUNCHES sets the launches per window-manager
// mode (2 by default; the closing note's proof used 20).
import { execFileSync, spawn, spawnSync, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, test } from "vitest";
import { e2eAppPath, privateEnvironment, repoRoot, TindleApp } from "./tindleApp.ts";
import { pageValue } from "./pageInput.ts";
import { threadStacks } from "./threadStacks.ts";
import { colours, editorHeight, namedWindows, windowLayout } from "./x11.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const launches = Number(process.env.TINDLE_WINDOW_LAUNCHES ?? 2);
const shippedApp = join(repoRoot, "build/native/Tindle_artefacts/Release/Standalone/Tindle");
const results = join(repoRoot, "build/test-results");
const dragStripHeight = 34;

const folders: string[] = [];
function privateHome(): string {
  const home = mkdtempSync(join(tmpdir(), "tindle-window-"));
  folders.push(home);
  return home;
}

afterAll(() => {
  for (const dir of folders) rmSync(dir, { recursive: true, force: true });
});

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function until<T>(probe: () => T | undefined | false | null, timeoutMs: number, what: string, seen: () => unknown = () => undefined): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; last seen: ${JSON.stringify(seen())}`);
    await sleep(100);
  }
}

async function withWindowManager<T>(run: () => Promise<T>): Promise<T> {
  // Openbox writes its messages to either stream; both go into a failure message.
  const wm = spawn("openbox", ["--replace", "--sm-disable"], { stdio: ["ignore", "pipe", "pipe"] });
  let wmErrors = "";
  for (const stream of [wm.stdout!, wm.stderr!]) {
    stream.setEncoding("utf8");
    stream.on("data", (chunk: string) => (wmErrors = (wmErrors + chunk).slice(-2000)));
  }
  try {
    await until(() => {
      try {
        return execFileSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).includes("window id");
      } catch {
        return false;
      }
    }, 20_000, "openbox managing the display", () => ({ exit: wm.exitCode ?? wm.signalCode, output: wmErrors, display: process.env.DISPLAY, xdpyinfo: displayAnswer() }));
    return await run();
  } finally {
    wm.kill();
    await new Promise((done) => (wm.exitCode !== null ? done(undefined) : wm.once("exit", done)));
  }
}

/** Whether another client can open the display now, for a failure message. */
function displayAnswer(): string {
  const probe = spawnSync("xdpyinfo", [], { encoding: "utf8", timeout: 10_000 });
  return probe.status === 0 ? "answers" : `fails (${probe.error?.message ?? probe.stderr.trim()})`;
}

/** The page is on the screen once the web view's upper part shows its dark ground (WebKit
    shows white until its first paint lands). */
function pageShows(shot: string, host: { absX: number; absY: number; width: number }): boolean {
  execFileSync("import", ["-window", "root", shot], { timeout: 20_000 });
  const row = colours(shot, host.absX + 10, host.absY + 60, host.width - 20, 2);
  const dark = row.filter(({ rgb }) => Math.max(...rgb) < 60).reduce((n, c) => n + c.count, 0);
  return dark / row.reduce((n, c) => n + c.count, 0) > 0.5;
}

async function checkOneLaunch(label: string) {
  const app = await TindleApp.launch({ home: privateHome(), startPath: "" });
  try {
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
    // The embedded web view sits exactly below the title bar: as far from the window's top as
    // the window's bottom border is thick, plus the title bar; the drag strip fills the rest.
    let previous: ReturnType<typeof windowLayout>;
    const { top, host } = await until(() => {
      const layout = windowLayout();
      // Settled: where the previous look found it (it is mapped at the corner, then centred).
      const settled = layout && previous && layout.top.absX === previous.top.absX && layout.top.absY === previous.top.absY;
      previous = layout;
      if (!settled) return undefined;
      const border = layout.host.x;
      const below = layout.top.height - editorHeight - border;
      return layout.host.y === below && layout.host.y > border && layout.host.height === editorHeight - dragStripHeight ? layout : undefined;
    }, 15_000, `${label}: the web view placed below the title bar`, () => {
      execFileSync("import", ["-window", "root", join(results, `window-${label}-not-placed.png`)], { timeout: 20_000 });
      return { layout: previous, windows: namedWindows() };
    });

    const shot = join(results, `window-${label}.png`);
    await until(() => pageShows(shot, host), 15_000, `${label}: the page painted in the web view`, () => shot);
    const titleBarTop = top.absY + host.x;
    // The close button: a red cross at the title bar's right end (dimmer while the window is
    // not focused).
    const closeButton = colours(shot, top.absX + top.width - 40, titleBarTop, 36, host.y - host.x);
    const red = closeButton.filter(({ rgb: [r, g, b] }) => r > g + 40 && r > b + 40).reduce((n, c) => n + c.count, 0);
    expect(red, `${label}: close button pixels in ${shot}`).toBeGreaterThan(10);
    // The title bar's own colour across its middle: nothing painted over it.
    const middle = colours(shot, top.absX + 200, titleBarTop + 2, top.width - 400, 3);
    const total = middle.reduce((n, c) => n + c.count, 0);
    const dominant = middle.sort((a, b) => b.count - a.count)[0];
    expect(dominant.count / total, `${label}: title bar colour ${dominant.rgb} in ${shot}`).toBeGreaterThan(0.8);
    // Just above the drag strip: the page's dark ground, not a light band.
    const aboveStrip = colours(shot, host.absX + 10, host.absY + host.height - 3, host.width - 20, 2);
    const light = aboveStrip.filter(({ rgb }) => Math.min(...rgb) > 150).reduce((n, c) => n + c.count, 0);
    expect(light, `${label}: light band above the drag strip in ${shot}`).toBe(0);
  } finally {
    await app.quit();
  }
}

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("the window when it opens", () => {
  test.each([
    ["no window manager", false],
    ["openbox", true],
  ])(`shows its whole title bar with the close button and no stray band (%s, ${launches} launches)`, async (mode, managed) => {
    const run = async () => {
      for (let i = 1; i <= launches; i++) await checkOneLaunch(`${managed ? "openbox" : "bare"}-${i}`);
    };
    await (managed ? withWindowManager(run) : run());
  }, 60_000 + launches * 30_000);
});

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("the window when it quits", () => {
  // A loaded machine can keep the web view's process from leaving within its grace period;
  // a stopped process stands in for that, every time. It is stopped once the page has its
  // starter loop: an answer larger than the pipe holds, written to a process that no longer
  // reads, would block the message thread before the quit is even seen.
  test("Tindle quits even when its web view's process does not answer", async () => {
    const home = privateHome();
    const app = await TindleApp.launch({ home, startPath: "" });
    try {
      await pageValue<string>(app, `JSON.stringify(document.querySelector(".extractor-view")?.dataset.state ?? "")`, (s) => s === "analysed", "the starter loop analysed");
      const webView = processesOfHome(home).find((pid) => commandLine(pid).includes("--juce-gtkwebkitfork-child"));
      expect(webView, `the web view's process among ${processesOfHome(home).map(describeProcess)}`).toBeDefined();
      process.kill(webView!, "SIGSTOP");
      app.command({ op: "quit" });
      await until(() => app.exited !== null, 15_000, "Tindle quitting", () => threadStacks(app.child.pid));
      expect(app.exited).toBe(0);
      expect(commandLine(webView!), "the web view's process after Tindle quit").toBe("");
    } finally {
      app.kill();
    }
  }, 60_000);
});

function commandLine(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "latin1");
  } catch {
    return "";
  }
}

/** Pids of the processes started with this HOME: the launch under test and everything it
    started (WebKit's helpers inherit the environment), never a Tindle the user runs. */
function processesOfHome(home: string): number[] {
  const marker = Buffer.from(`\0HOME=${home}\0`);
  return readdirSync("/proc").flatMap((entry) => {
    if (!/^\d+$/.test(entry)) return [];
    try {
      const environ = Buffer.concat([Buffer.from([0]), readFileSync(`/proc/${entry}/environ`)]);
      return environ.includes(marker) ? [Number(entry)] : [];
    } catch {
      return []; // gone meanwhile
    }
  });
}

function describeProcess(pid: number): string {
  try {
    return execFileSync("ps", ["-o", "pid=,pgid=,stat=,wchan:20=,args=", "-p", String(pid)], { encoding: "utf8" }).trim();
  } catch {
    return `${pid} (gone)`;
  }
}

function freePort(): number {
  return Number(execFileSync("node", ["-e", 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })'], { encoding: "utf8" }));
}

function serviceAnswers(base: string): boolean {
  try {
    execFileSync(join(repoRoot, "scripts/service.sh"), ["check"], { env: { ...process.env, TINDLE_SERVICE_BASE: base }, stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

describe.skipIf(!haveServices || !existsSync(shippedApp))("scripts/launch.sh", () => {
  // The catalogue service it starts goes with Tindle; one that already answered stays.
  const ownBase = process.env.TINDLE_SERVICE_BASE;
  test.each([
    ["a service of its own", () => `http://127.0.0.1:${freePort()}/`, false],
    ["the service already running", () => ownBase!, true],
  ])("closing the window with its close button leaves nothing behind (%s)", async (_case, baseFor, serviceStays) => {
    const base = baseFor();
    if (serviceStays && !serviceAnswers(base)) throw new Error(`no catalogue service answers at ${base}`);
    const home = privateHome();
    const script = spawn(join(repoRoot, "scripts/launch.sh"), [], {
      env: { ...privateEnvironment(home), TINDLE_SERVICE_BASE: base },
      cwd: home,
      detached: true,
      stdio: "ignore",
    });
    const exited = new Promise<number | null>((done) => script.once("exit", (code) => done(code)));
    let scriptExit: ChildProcess["exitCode"] = null;
    void exited.then((code) => (scriptExit = code));
    try {
      // A user presses the close button once the window has settled where it opens (it is
      // first mapped at the screen's corner, then centred) and shows the page.
      const shot = join(results, "window-before-close.png");
      let previous: ReturnType<typeof windowLayout>;
      const { top, host } = await until(() => {
        const layout = windowLayout();
        const settled = layout && previous && layout.top.absX === previous.top.absX && layout.top.absY === previous.top.absY;
        previous = layout;
        return settled && processesOfHome(home).length > 1 && pageShows(shot, layout.host) ? layout : undefined;
      }, 60_000, "the Tindle window settled, showing the page", () => ({ exit: scriptExit, layout: previous, shot }));
      expect(serviceAnswers(base)).toBe(true);

      // Press the close button with the real pointer, coming from the window's middle as a hand
      // does (the previous case's pointer may already rest where this window's button is).
      const x = top.absX + top.width - 4 - 12;
      const y = top.absY + host.x + Math.floor((host.y - host.x) / 2);
      execFileSync("xdotool", ["mousemove", String(top.absX + top.width / 2), String(top.absY + top.height / 2)]);
      execFileSync("xdotool", ["mousemove", String(x), String(y), "click", "1"]);
      const code = await Promise.race([exited, sleep(30_000).then(() => "still running")]);
      if (code !== 0) {
        // What was left: whether the window is still there (the click missed) or Tindle hangs on its way out.
        const failedShot = join(results, "window-close-failed.png");
        execFileSync("import", ["-window", "root", failedShot], { timeout: 20_000 });
        const seen = { pointer: [x, y], window: windowLayout() ?? "gone", processes: processesOfHome(home).map(describeProcess), shot: failedShot };
        expect(code, `launch.sh after the close button; ${JSON.stringify(seen)}`).toBe(0);
      }

      // WebKit's helpers leave by themselves once Tindle's end of their channel closes.
      const left = () => processesOfHome(home).filter((pid) => pid !== script.pid);
      await until(() => left().length === 0, 10_000, "Tindle's and WebKit's processes gone", () => left().map(describeProcess));
      expect(serviceAnswers(base), "service at the base").toBe(serviceStays);
    } finally {
      try {
        if (script.pid) process.kill(-script.pid, "SIGKILL");
      } catch {
        // already gone
      }
      for (const pid of processesOfHome(home)) process.kill(pid, "SIGKILL");
      if (!serviceStays) execFileSync(join(repoRoot, "scripts/service.sh"), ["stop"], { env: { ...process.env, TINDLE_SERVICE_BASE: base }, stdio: "ignore" });
    }
  }, 120_000);
});
