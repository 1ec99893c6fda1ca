// PageShell's state and its start-up, restore and reporting logic, kept free of the view
// toolkit so it runs under test with a fake bridge and fake fetches. Page thread only.

import type { AudioClip } from "../audio/clip.ts";
import { decodeAudio } from "../audio/decode.ts";
import { cutLoop, estimateRefinedTempo, findLoop } from "../grid/index.ts";
import type { Bridge } from "../bridge/juce.ts";
import { INITIAL_STATUS, type RestorePayload, type StatusRecord, type StretchResultPayload } from "../bridge/messages.ts";
import { DEMO_LOOPS, fetchStarterList, findStarterLoop, type StarterLoop } from "../sources/starterLoops.ts";
import { initialChoice, makeTake, recutRequest, takeRequest, type CaptureTake, type LoopTools } from "../sources/captureTake.ts";
import { libraryAssetId, starterChoiceId, type LoopChoice } from "../sources/loadRequests.ts";
import { isSilent } from "../sources/silence.ts";
import type { TabKey } from "./query.ts";
import { parseEditState, restoreAudioUrl } from "./restore.ts";
import { Outbox } from "./outbox.ts";
import { sourceAudioMessage } from "./sourceAudio.ts";
import { STORAGE_KEYS, markTourSeen, writeItem, type KeyValueStore } from "./storage.ts";
import { DEFAULT_STARTER_ID, RESTORE_ID, restoreDocument, type LoadRequest, type RestoreDocument } from "./types.ts";

export interface ShellState {
  /** The status's host tempo and capture flag; the whole record is `ShellModel.status`. */
  hostBpm: number;
  capturing: boolean;
  loadRequest: LoadRequest | null;
  restoreDocument: RestoreDocument | null;
  busy: boolean;
  tab: TabKey;
  theme: string;
  tourOpen: boolean;
  starterLoops: readonly StarterLoop[];
  captureTake: CaptureTake | null;
  loopChoice: LoopChoice | null;
}

/** What the library hands over for "Extract groove". */
export interface LibraryAssetRef {
  id: string | number;
  title?: string;
  filename?: string;
  bpm?: number;
}

export interface ShellDeps {
  bridge: Bridge;
  storage: KeyValueStore | null;
  /** Resolves to the body's bytes; rejects on network failure or a non-success status. */
  fetchBytes(url: string): Promise<ArrayBuffer>;
  /** Resolves to the parsed JSON body; rejects as fetchBytes does or on unparsable JSON. */
  fetchJson(url: string): Promise<unknown>;
  /** Sets the document root's data-theme attribute. */
  showTheme(theme: string): void;
  /** Hands a stretch answer to the stretch client (re-dispatched as a window event). */
  forwardStretchResult(payload: StretchResultPayload): void;
  logError(message: string, error: unknown): void;
  /** Runs the next slice of long work in a later task; tests step it by hand. */
  schedule?: (next: () => void) => void;
  /** Decodes a capture (the page's decoder by default). */
  decodeAudio?: (bytes: ArrayBuffer) => Promise<AudioClip>;
  /** Tempo, loop search and cut for captures (the page's own by default). */
  loopTools?: LoopTools;
}

/** Steps of the capture flow on the page's performance timeline ("tindle:capture:…"), for the benchmark. */
function mark(step: string): void {
  globalThis.performance?.mark?.(`tindle:capture:${step}`);
}

const PAGE_LOOP_TOOLS: LoopTools = {
  estimateTempo: (clip) => estimateRefinedTempo(clip),
  findLoop: (clip, bpm, barCounts) => findLoop(clip, bpm, {}, barCounts),
  cutLoop: (clip, start, end) => cutLoop(clip, start, end),
};

export interface InitialShellOptions {
  tab: TabKey;
  theme: string;
  tourOpen: boolean;
}

export class ShellModel {
  private current: ShellState;
  private readonly listeners = new Set<(state: ShellState) => void>();
  private started = false;
  /** Settles when the service's starter list has replaced the built-in one, or failed to. */
  private starterList: Promise<void> = Promise.resolve();
  /** Name of a session restored from its own audio (a trimmed starter loop keeps its name). */
  private restoredOwnAudio?: string;
  private readonly outbox: Outbox;
  private latestStatus: StatusRecord = INITIAL_STATUS;
  private readonly statusListeners = new Set<(status: StatusRecord) => void>();
  private lastHandledCapture = 0;
  private starterChoices = 0;
  private libraryExtractions = 0;
  private readonly loopTools: LoopTools;

  constructor(
    private readonly deps: ShellDeps,
    initial: InitialShellOptions,
  ) {
    this.outbox = new Outbox(
      (message) => deps.bridge.emit(message),
      (error) => deps.logError("source audio encoding failed:", error),
      deps.schedule,
    );
    this.loopTools = deps.loopTools ?? PAGE_LOOP_TOOLS;
    this.current = {
      hostBpm: 0,
      capturing: false,
      loadRequest: null,
      restoreDocument: null,
      busy: false,
      tab: initial.tab,
      theme: initial.theme,
      tourOpen: initial.tourOpen,
      starterLoops: DEMO_LOOPS,
      captureTake: null,
      loopChoice: null,
    };
  }

  /** The latest status record, replaced whole by every push. */
  get status(): StatusRecord {
    return this.latestStatus;
  }

  /** Every status push (ten a second), for what draws it without re-rendering the page. */
  subscribeStatus(listener: (status: StatusRecord) => void): () => void {
    this.statusListeners.add(listener);
    return () => this.statusListeners.delete(listener);
  }

  get state(): ShellState {
    return this.current;
  }

  subscribe(listener: (state: ShellState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private update(patch: Partial<ShellState>): void {
    this.current = { ...this.current, ...patch };
    for (const listener of this.listeners) listener(this.current);
  }

  /**
   * Start-up after the extraction view's first reports: theme, the three listeners, "ready",
   * then the starter-loop list and the default loop. Runs once; resolves when the default
   * loop has been settled (loaded, dropped or failed).
   */
  start(): Promise<void> {
    if (this.started) return Promise.resolve();
    this.started = true;
    this.setTheme(this.current.theme);
    const { bridge } = this.deps;
    if (bridge.connected()) {
      bridge.on("tnFromNative", (status) => this.receiveStatus(status));
      bridge.on("tnRestore", (restore) => void this.restore(restore));
      bridge.on("tnStretchResult", (result) => this.deps.forwardStretchResult(result));
      this.outbox.send({ type: "ready" });
    }
    this.starterList = this.loadStarterList();
    return this.starterList.then(() => this.loadDefaultStarter());
  }

  private async loadStarterList(): Promise<void> {
    const loops = await fetchStarterList(this.deps.fetchJson);
    if (loops) this.update({ starterLoops: loops });
  }

  private async loadDefaultStarter(): Promise<void> {
    const first = this.current.starterLoops[0];
    if (!first) return;
    try {
      const data = await this.deps.fetchBytes(first.url);
      if (this.current.loadRequest) return; // a restore came first and wins
      this.update({
        loadRequest: { id: DEFAULT_STARTER_ID, name: first.name, data, bpm: first.bpm > 0 ? first.bpm : null },
        restoreDocument: first.edits ? restoreDocument(DEFAULT_STARTER_ID, first.edits) : this.current.restoreDocument,
      });
    } catch {
      // The page simply starts empty.
    }
  }

  /** Session restore; whatever was set before a failure stays. */
  async restore(payload: RestorePayload): Promise<void> {
    try {
      // A saved service loop is only known by name once the service's list is in.
      if (payload.demo && !findStarterLoop(this.current.starterLoops, payload.name)) {
        await this.starterList;
      }
      const url = restoreAudioUrl(payload, this.current.starterLoops);
      if (url === null) throw new Error("no starter loop to restore");
      const data = await this.deps.fetchBytes(url);
      this.restoredOwnAudio = payload.demo ? undefined : payload.name;
      this.update({
        loadRequest: { id: RESTORE_ID, name: payload.name, data, bpm: payload.bpm > 0 ? payload.bpm : null },
      });
      this.update({ restoreDocument: restoreDocument(RESTORE_ID, parseEditState(payload.uiState)) });
    } catch (error) {
      this.deps.logError("session restore failed:", error);
    }
  }

  private receiveStatus(status: StatusRecord): void {
    this.latestStatus = status;
    for (const listener of this.statusListeners) listener(status);
    if (status.hostBpm !== this.current.hostBpm || status.capturing !== this.current.capturing) {
      this.update({ hostBpm: status.hostBpm, capturing: status.capturing });
    }
    if (status.captureId !== 0 && status.captureId !== this.lastHandledCapture) {
      this.lastHandledCapture = status.captureId;
      void this.takeCapture(status.captureId, status.hostBpm);
    }
  }

  /** A finished capture: fetched, cut to its best loop and loaded. A failure changes nothing. */
  private async takeCapture(k: number, hostBpm: number): Promise<void> {
    mark("seen");
    this.setBusy(true);
    try {
      const bytes = await this.deps.fetchBytes(`capture.wav?id=${k}`);
      mark("fetched");
      const clip = await (this.deps.decodeAudio ?? decodeAudio)(bytes);
      mark("decoded");
      // Nothing arrived on the input: keep what the user has rather than load silence over it.
      if (isSilent(clip)) throw new Error(`capture ${k} is silent`);
      const take = makeTake(k, clip, hostBpm, this.loopTools);
      const request = takeRequest(take, this.loopTools);
      mark("cut");
      this.update({ captureTake: take, loopChoice: initialChoice(take), loadRequest: request });
    } catch (error) {
      this.deps.logError("capture failed:", error);
    } finally {
      this.setBusy(false);
    }
  }

  /** A loop-length button: the kept take re-cut; the same choice again keeps its id. */
  recut(choice: LoopChoice): void {
    const take = this.current.captureTake;
    if (!take) return;
    const request = recutRequest(take, choice, this.loopTools);
    this.update(request ? { loopChoice: choice, loadRequest: request } : { loopChoice: choice });
  }

  /** The capture button: stops a running capture, else starts one. */
  toggleCapture(): void {
    if (this.latestStatus.capturing) mark("stop");
    this.outbox.send({ type: this.latestStatus.capturing ? "stopCapture" : "startCapture" });
  }

  /** A starter loop chosen in the "Try" menu; a failed fetch leaves the source as it was. */
  async chooseStarter(loop: StarterLoop): Promise<void> {
    this.setBusy(true);
    try {
      const data = await this.deps.fetchBytes(loop.url);
      const id = starterChoiceId(++this.starterChoices);
      this.update({
        captureTake: null,
        loopChoice: null,
        loadRequest: { id, name: loop.name, data, bpm: loop.bpm > 0 ? loop.bpm : null },
        restoreDocument: loop.edits ? restoreDocument(id, loop.edits) : this.current.restoreDocument,
      });
    } catch (error) {
      this.deps.logError("starter loop failed:", error);
    } finally {
      this.setBusy(false);
    }
  }

  /** "Extract groove" in the library: the asset's preview audio on the extractor tab. */
  async extractAsset(asset: LibraryAssetRef): Promise<void> {
    this.setTab("extract");
    this.setBusy(true);
    try {
      const data = await this.deps.fetchBytes(`ostrelapi/assets/${encodeURIComponent(String(asset.id))}/preview-audio`);
      const name = asset.title || asset.filename || "";
      const bpm = typeof asset.bpm === "number" && asset.bpm > 0 ? asset.bpm : null;
      this.update({
        captureTake: null,
        loopChoice: null,
        loadRequest: { id: libraryAssetId(++this.libraryExtractions), name, data, bpm },
      });
    } catch (error) {
      this.deps.logError("ostrel extract failed:", error);
    } finally {
      this.setBusy(false);
    }
  }

  // Reports of the extraction view, forwarded to the native side.

  reportUiState(json: string): void {
    this.outbox.send({ type: "uiState", json });
  }

  reportExportState(filename: string, base64: string): void {
    this.outbox.send({ type: "exportState", filename, base64 });
  }

  reportSourceAudio(name: string, bpm: number | null, clip: AudioClip, trimmed = false): void {
    if (!this.deps.bridge.connected()) return; // nobody to keep it: skip the WAV encoding
    const ownAudio = trimmed || name === this.restoredOwnAudio;
    this.outbox.sendBuilt("sourceAudio", sourceAudioMessage(name, bpm, clip, this.current.starterLoops, ownAudio));
  }

  openExternal(url: string): void {
    this.outbox.send({ type: "openExternal", url });
  }

  // User actions.

  setTab(tab: TabKey): void {
    if (tab !== this.current.tab) this.update({ tab });
  }

  setTheme(theme: string): void {
    this.deps.showTheme(theme);
    writeItem(this.deps.storage, STORAGE_KEYS.theme, theme);
    if (theme !== this.current.theme) this.update({ theme });
  }

  setTourOpen(open: boolean): void {
    if (!open) markTourSeen(this.deps.storage);
    if (open !== this.current.tourOpen) this.update({ tourOpen: open });
  }

  setBusy(busy: boolean): void {
    if (busy !== this.current.busy) this.update({ busy });
  }
}
