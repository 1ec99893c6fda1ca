// The "Ostrel Library" tab in the real Tindle window against the test run's own catalogue
// service: the tab, a pack and "Extract groove" clicked with the real X pointer, the packs in
// the curated order, and the chosen loop analysed in the extractor; a loop streamed by the web
// view itself, paused and resumed with the real Space key. Screenshots of the grid and of the
// pack view go to build/test-results for a person to look at.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import type { Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { localListenAddress, serviceBase as configuredServiceBase } from "../../service/base.ts";
import { CURATED_FIRST_SLUGS, CURATED_LAST_SLUGS } from "../../service/catalogue-config.ts";
import { createCatalogueServer, loadCatalogue } from "../../service/server.ts";
import { e2eAppPath, repoRoot, TindleApp } from "./tindleApp.ts";
import { clickAt, pageValue, screenBox, type Box } from "./pageInput.ts";

const serviceBase = process.env.TINDLE_SERVICE_BASE;
const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER && serviceBase);
const results = join(repoRoot, "build/test-results");

const clickCentre = (box: Box) => clickAt(box.x + box.width / 2, box.y + box.height / 2);
const screenshot = (name: string) => execFileSync("import", ["-window", "root", join(results, name)], { timeout: 20_000 });

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("the Ostrel Library in the Tindle window", () => {
  let home = "";
  let app: TindleApp;
  let titleOf: Map<string, string>;

  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    // The titles the catalogue service gives the curated packs.
    const answer = (await (await fetch(new URL("releases", serviceBase))).json()) as unknown;
    const releases = (Array.isArray(answer) ? answer : (answer as { releases: { slug: string; title: string }[] }).releases) as { slug: string; title: string }[];
    titleOf = new Map(releases.map((r) => [r.slug, r.title]));
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-library-"));
    app = await TindleApp.launch({ home, startPath: "" });
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
  });

  afterAll(async () => {
    await app?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  test("a pack's loop clicked to \"Extract groove\" is analysed in the extractor as library load 1000001 (screenshots)", async () => {
    // The default loop is analysed first, so the library's load is the one the view shows next.
    await pageValue<string>(app, `JSON.stringify(document.querySelector(".extractor-view")?.dataset.state ?? "")`, (s) => s === "analysed", "the starter loop analysed");

    const tab = '.tab-switch .tab-button:last-child';
    expect(await pageValue<string>(app, `JSON.stringify(document.querySelector(${JSON.stringify(tab)})?.textContent ?? "")`, (t) => t !== "", "the tabs")).toBe("Ostrel Library");
    clickCentre(await screenBox(app, tab));

    const titles = await pageValue<string[]>(
      app,
      `JSON.stringify(Array.from(document.querySelectorAll(".library .pack-tile .pack-title"), (e) => e.textContent))`,
      (t) => t.length > CURATED_FIRST_SLUGS.length + CURATED_LAST_SLUGS.length,
      "the pack grid",
    );
    expect(titles.slice(0, 5)).toEqual(CURATED_FIRST_SLUGS.map((slug) => titleOf.get(slug)));
    expect(titles.slice(-2)).toEqual(CURATED_LAST_SLUGS.map((slug) => titleOf.get(slug)));
    expect(titles.filter((t) => /\bmidi\b/i.test(t))).toEqual([]);
    // The artwork has loaded (or been hidden) before the picture is taken.
    await pageValue<boolean>(
      app,
      `JSON.stringify(Array.from(document.querySelectorAll(".library .pack-tile img")).every((i) => i.complete))`,
      (done) => done,
      "the artwork loaded",
    );
    screenshot("library-grid.png");

    clickCentre(await screenBox(app, `.library .pack-tile[data-pack-slug="${CURATED_FIRST_SLUGS[0]}"]`));
    const loop = await pageValue<{ id: string; name: string } | null>(
      app,
      `JSON.stringify((() => { const row = document.querySelector(".library .asset-row"); return row &&
        { id: row.dataset.assetId, name: row.querySelector(".asset-name").textContent }; })())`,
      (r) => r !== null,
      "the pack's loops",
    );
    expect(await app.evaluate(`JSON.stringify(document.querySelector(".pack-header-title")?.textContent)`)).toBe(JSON.stringify(titleOf.get(CURATED_FIRST_SLUGS[0])));
    screenshot("library-pack.png");

    clickCentre(await screenBox(app, `.library .asset-row[data-asset-id="${loop!.id}"] .extract-button`));
    const view = await pageValue<{ tab: string; loadId: string; state: string; name: string }>(
      app,
      `JSON.stringify({ tab: document.querySelector(".tab-button.current")?.textContent ?? "",
        loadId: document.querySelector(".extractor-view")?.dataset.loadId ?? "",
        state: document.querySelector(".extractor-view")?.dataset.state ?? "",
        name: document.querySelector("[data-role=source-name]")?.textContent ?? "" })`,
      (v) => v.loadId === "1000001" && v.state === "analysed",
      "the library's loop analysed in the extractor",
    );
    expect(view).toEqual({ tab: "Extractor", loadId: "1000001", state: "analysed", name: loop!.name });
    expect(await app.evaluate(`JSON.stringify(document.querySelector(".library") === null)`)).toBe("true");
  });

  test("a loop's ▶ streams it from the service in the web view; the real Space key pauses and resumes it; leaving the tab stops it", async () => {
    // The page streams from the base built into it, not from this run's service: answer there.
    const builtInBase = configuredServiceBase({});
    const listen = localListenAddress(builtInBase);
    let own: Server | undefined;
    if (listen && !(await fetch(new URL("releases", builtInBase)).then((r) => r.ok, () => false))) {
      // The catalogue this run's own service serves (scripts/service.sh keeps it per port).
      const runBase = process.env.TINDLE_SERVICE_BASE ? configuredServiceBase(process.env) : builtInBase;
      const dataDir = runBase === builtInBase ? "build/service-data" : `build/service-data-${new URL(runBase).port || 80}`;
      own = createCatalogueServer(await loadCatalogue(join(repoRoot, dataDir)));
      await new Promise<void>((done) => own!.listen(listen.port, listen.host, done));
    }
    try {
      clickCentre(await screenBox(app, ".tab-switch .tab-button:last-child"));
      clickCentre(await screenBox(app, `.library .pack-tile[data-pack-slug="${CURATED_FIRST_SLUGS[0]}"]`));
      const id = await pageValue<string | null>(app, `JSON.stringify(document.querySelector(".library .asset-row")?.dataset.assetId ?? null)`, (i) => i !== null, "the pack's loops");
      const play = `.library .asset-row[data-asset-id="${id}"] .asset-play`;
      clickCentre(await screenBox(app, play));

      const player = (what: string, accept: (p: { paused: boolean; time: number; src: string; button: string }) => boolean) =>
        pageValue(
          app,
          `JSON.stringify((() => { const a = window.__libraryPlayer ??= document.querySelector("audio.library-player");
            return { paused: a.paused, time: a.currentTime, src: a.src, button: document.querySelector(${JSON.stringify(play)})?.textContent ?? "" }; })())`,
          accept,
          what,
          20_000,
        );
      const playing = await player("the loop playing", (p) => !p.paused && p.time > 0.3 && p.button === "⏸");
      expect(playing.src).toBe(`${builtInBase}assets/${id}/preview-audio`);

      execFileSync("xdotool", ["key", "space"]);
      const paused = await player("the loop paused by Space", (p) => p.paused && p.button === "▶");
      execFileSync("xdotool", ["key", "space"]);
      await player("the loop resumed by Space", (p) => !p.paused && p.time > paused.time && p.button === "⏸");

      clickCentre(await screenBox(app, ".tab-switch .tab-button:first-child"));
      await pageValue<boolean>(app, `JSON.stringify(window.__libraryPlayer.paused && document.querySelector(".library") === null)`, (p) => p, "the loop stopped with the tab left");
    } finally {
      own?.closeAllConnections();
      await new Promise<void>((done) => (own ? own.close(() => done()) : done()));
    }
  });
});
