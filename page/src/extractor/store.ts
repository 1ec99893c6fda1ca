// The extraction view's one store: the groove model, the undo history of its edit state,
// the derived grooves and the current export, and the three reports to the shell. No DOM,
// no view toolkit: the view subscribes and renders; tests drive it directly. Page thread.

import type { AudioClip } from "../audio/clip";
import { bytesToBase64 } from "../audio/base64";
import { editStateToJson } from "../groove/editState";
import { createGrooveDeriver, type AnalyzeGroove, type DerivedGroove } from "../groove/derive";
import {
  applyTrim,
  closeTrim,
  openTrim,
  receiveRestore,
  type CutLoop,
  type GrooveModel,
  type TrimSelection,
} from "../groove/model";
import { loadSource, type LoadInput, type LoadServices } from "../groove/loadSource";
import { canRedo, canUndo, pushHistory, redo, startHistory, undo, type EditHistory, type GestureToken } from "../groove/history";
import type { GrooveEditState } from "../groove/types";
import { buildExport, exportFileName } from "../writers";
import type { RenderedAudioExport } from "./audioExportRenderer";
import type { BackgroundAnalysis } from "./backgroundAnalysis";
import { analysisRequest, createPreparedAnalysis } from "./preparedAnalysis";

export interface ExtractorReports {
  uiState(json: string): void;
  exportState(filename: string, base64: string): void;
  sourceAudio(name: string, bpm: number | null, clip: AudioClip, trimmed?: boolean): void;
}

export interface ExtractorServices extends Omit<LoadServices, "onSourceAudio" | "prepare"> {
  analyze: AnalyzeGroove;
  /** The same analysis off the page's thread, or nothing where that is not possible. */
  analyzeInBackground?: BackgroundAnalysis;
  cutLoop: CutLoop;
  /** Keeps the selected export map for the next start. */
  storeMapId(mapId: string): void;
}

export interface CurrentExport {
  readonly filename: string;
  readonly bytes: Uint8Array;
  readonly mimeType: string;
  readonly base64: string;
}

type ModelChange = (model: GrooveModel) => GrooveModel;

export class ExtractorStore {
  private model: GrooveModel;
  private history: EditHistory<GrooveEditState>;
  private readonly listeners = new Set<() => void>();
  private readonly deriveFor: ReturnType<typeof createGrooveDeriver>;
  private readonly prepared: ReturnType<typeof createPreparedAnalysis>;
  private derivedMemo?: { clip?: AudioClip; edits: GrooveEditState; derived?: DerivedGroove };
  private exportMemo?: { groove?: object; mapId: string; name: string; wav?: Uint8Array; file?: CurrentExport };
  /** The latest audio export rendering, used while its map, clip and groove are still current. */
  private renderedAudio?: RenderedAudioExport;
  private reported?: { uiState: string; exportKey: string };
  /** The last trim selection left by "Cancel", offered again on the next opening. */
  private keptTrim?: { clip: AudioClip; trim: TrimSelection };
  /** The tempo a load estimated, while it is still the tempo in use. */
  private estimatedBpm: number | null = null;
  private failedAnalysis = false;
  private gestureCount = 0;

  constructor(
    initial: GrooveModel,
    private readonly services: ExtractorServices,
    public reports: ExtractorReports,
  ) {
    this.model = initial;
    this.history = startHistory(initial.edits);
    this.prepared = createPreparedAnalysis(services.analyze);
    this.deriveFor = createGrooveDeriver(this.prepared.analyze);
  }

  get(): GrooveModel {
    return this.model;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** A change made by the system (load, restore, trim): a new source starts a new history. */
  set(model: GrooveModel): void {
    if (model === this.model) return;
    const previous = this.model;
    this.model = model;
    const newSource =
      model.source.sourceClip !== previous.source.sourceClip || model.restoredIds !== previous.restoredIds;
    if (newSource || model.edits !== this.history.present) this.history = startHistory(model.edits);
    this.publish(previous);
  }

  /** A change made by the user: one undo step, or part of the step its gesture began. */
  edit(change: ModelChange, gesture?: GestureToken): void {
    const next = change(this.model);
    if (next === this.model) return;
    const previous = this.model;
    this.model = next;
    if (next.edits !== previous.edits) this.history = pushHistory(this.history, next.edits, gesture);
    this.publish(previous);
  }

  /** A token for a new drag; its edits form one undo step. */
  newGesture(): GestureToken {
    return ++this.gestureCount;
  }

  undo(): void {
    this.travel(undo(this.history));
  }

  redo(): void {
    this.travel(redo(this.history));
  }

  get canUndo(): boolean {
    return canUndo(this.history);
  }

  get canRedo(): boolean {
    return canRedo(this.history);
  }

  private travel(history: EditHistory<GrooveEditState>): void {
    if (history === this.history) return;
    this.history = history;
    const previous = this.model;
    this.model = { ...this.model, edits: history.present };
    this.publish(previous);
  }

  // ---- Derived values, each recomputed only when its own inputs change ----

  derived(): DerivedGroove | undefined {
    const clip = this.model.source.sourceClip;
    const edits = this.model.edits;
    const memo = this.derivedMemo;
    if (memo && memo.clip === clip && memo.edits === edits) return memo.derived;
    let derived: DerivedGroove | undefined;
    try {
      derived = this.deriveFor(clip, edits);
      this.failedAnalysis = false;
    } catch (error) {
      // A clip the analysis cannot read leaves the view without panels, not broken.
      this.services.logError?.("analysis failed:", error);
      this.failedAnalysis = true;
    }
    this.derivedMemo = { clip, edits, derived };
    return derived;
  }

  /** The analysis of the current clip threw (the view then shows a message, no panels). */
  get analysisFailed(): boolean {
    return this.failedAnalysis;
  }

  currentExport(): CurrentExport | undefined {
    const groove = this.derived()?.exported;
    const { mapId } = this.model.edits;
    const name = this.model.source.sourceName;
    const wav = this.currentRenderedWav();
    const memo = this.exportMemo;
    if (memo && memo.groove === groove && memo.mapId === mapId && memo.name === name && memo.wav === wav) return memo.file;
    // Audio exports are rendered elsewhere; until their bytes arrive there is nothing to hand over.
    const built = buildExport({ mapId, sourceName: name, exportGroove: groove, renderedWav: wav });
    const file = built && {
      filename: exportFileName(name, mapId),
      bytes: built.bytes,
      mimeType: built.mimeType,
      base64: bytesToBase64(built.bytes),
    };
    this.exportMemo = { groove, mapId, name, wav, file };
    return file;
  }

  /** New audio export bytes (or none while a render is due); reported when they change the export. */
  setRenderedAudio(rendered: RenderedAudioExport | undefined): void {
    if (rendered === this.renderedAudio) return;
    this.renderedAudio = rendered;
    this.report(false);
  }

  private currentRenderedWav(): Uint8Array | undefined {
    const rendered = this.renderedAudio;
    const { mapId } = this.model.edits;
    if (!rendered || rendered.mapId !== mapId || rendered.clip !== this.model.source.sourceClip) return undefined;
    if (mapId !== "wav-loop" && rendered.groove !== this.derived()?.exported) return undefined;
    return rendered.bytes;
  }

  /** The tempo a load estimated, while the current tempo is still that estimate. */
  isTempoEstimated(): boolean {
    return this.model.source.estimated && this.estimatedBpm !== null && this.model.edits.bpmOverride === this.estimatedBpm;
  }

  // ---- Operations of the view ----

  load(input: LoadInput): Promise<void> {
    this.estimatedBpm = null;
    return loadSource(this, input, {
      ...this.services,
      prepare: (installed) => this.prepareAnalysis(installed),
      onSourceAudio: (name, tempo, clip) => {
        if (this.model.source.estimated) this.estimatedBpm = this.model.edits.bpmOverride;
        this.reports.sourceAudio(name, tempo ?? null, clip);
      },
    });
  }

  /** Analyses a loaded clip in the background, so installing it needs no analysis on the page. */
  private async prepareAnalysis(installed: GrooveModel): Promise<void> {
    const clip = installed.source.sourceClip;
    const background = this.services.analyzeInBackground;
    if (!clip || !background) return;
    const request = analysisRequest(clip, installed.edits);
    const analysis = await background(request);
    if (analysis) this.prepared.keep(request, analysis);
  }

  restore(doc: unknown): void {
    this.set(receiveRestore(this.model, doc));
  }

  toggleTrim(): void {
    const { rawClip, sourceClip, trim } = this.model.source;
    // After a failed load the old raw clip is no longer the source: nothing to trim.
    if (!rawClip || !sourceClip) return;
    if (trim) {
      this.closeTrimPanel();
      return;
    }
    const opened = openTrim(this.model);
    const kept = this.keptTrim?.clip === rawClip ? this.keptTrim.trim : undefined;
    this.set(kept ? { ...opened, source: { ...opened.source, trim: kept } } : opened);
  }

  /** Closing keeps the selection for the next opening of the same clip. */
  closeTrimPanel(): void {
    this.changeTrim(closeTrim);
  }

  /** A change of the trim selection from the trim panel (handles, bar buttons, "Full", "Cancel"). */
  changeTrim(change: ModelChange): void {
    const { rawClip, trim } = this.model.source;
    const next = change(this.model);
    if (rawClip && trim && !next.source.trim) this.keptTrim = { clip: rawClip, trim };
    this.set(next);
  }

  /** Trim from the panel's selection; a new source clip goes to the shell. */
  applyTrim(): void {
    const trim = this.model.source.trim;
    if (!trim) return;
    const before = this.model.source.sourceClip;
    const next = applyTrim(this.model, trim.inSec, trim.outSec, this.services.cutLoop);
    if (next === this.model) return;
    this.keptTrim = undefined;
    this.set(next);
    const clip = next.source.sourceClip;
    if (clip && clip !== before) this.reports.sourceAudio(next.source.sourceName, next.edits.bpmOverride, clip, true);
  }

  /** The first reports: the initial edit state, then the export (nothing yet). */
  reportInitial(): void {
    this.report(true);
  }

  private publish(previous: GrooveModel): void {
    if (previous.edits.mapId !== this.model.edits.mapId) this.services.storeMapId(this.model.edits.mapId);
    for (const listener of this.listeners) listener();
    this.report(false);
  }

  private report(force: boolean): void {
    const uiState = editStateToJson(this.model.edits);
    const file = this.currentExport();
    const exportKey = file ? `${file.filename}\n${file.base64}` : "\n";
    const last = this.reported;
    if (!force && !last) return; // nothing goes out before the first reports
    this.reported = { uiState, exportKey };
    if (force || last?.uiState !== uiState) this.reports.uiState(uiState);
    if (force || last?.exportKey !== exportKey) this.reports.exportState(file?.filename ?? "", file?.base64 ?? "");
  }
}
