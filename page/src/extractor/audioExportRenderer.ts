// The audio exports' WAV bytes, rendered off the click: whenever an input changes (export map,
// source clip, export groove, kit, mixer levels) the old bytes are dropped at once and a new
// render starts after a short quiet spell, so a fader drag renders once. A render overtaken by
// a newer change is discarded. Page thread; no DOM.

import type { AudioClip } from "../audio/clip";
import type { KitSamples, RenderableGroove } from "../audition/renderGroove";
import { isAudioExportId } from "../drummaps/drumMaps";
import { audioExportWav, type MixLevels } from "../writers/audioExport";

export interface AudioExportInputs {
  readonly mapId: string;
  readonly clip: AudioClip | undefined;
  readonly groove: RenderableGroove | undefined;
  /** Changes whenever the selected kit or the custom kit's picks change. */
  readonly kitVersion: number;
  readonly levels: MixLevels;
}

/** Rendered bytes and the store inputs they belong to. */
export interface RenderedAudioExport {
  readonly mapId: string;
  readonly clip: AudioClip;
  readonly groove: RenderableGroove | undefined;
  readonly bytes: Uint8Array;
}

export interface AudioExportRendererDeps {
  loadKit(): Promise<KitSamples>;
  /** New bytes, or nothing while a render is due. */
  deliver(rendered: RenderedAudioExport | undefined): void;
  setTimer?(callback: () => void, delayMs: number): unknown;
  clearTimer?(handle: unknown): void;
}

/** Quiet spell before a render, so bursts of changes (a fader drag) render once. */
export const AUDIO_EXPORT_RENDER_DELAY_MS = 120;

/** Whether two input sets give the same bytes; "wav-loop" ignores the groove and the kit. */
export function sameAudioExport(a: AudioExportInputs | undefined, b: AudioExportInputs): boolean {
  if (!a || a.mapId !== b.mapId || a.clip !== b.clip || a.levels !== b.levels) return false;
  return b.mapId === "wav-loop" || (a.groove === b.groove && a.kitVersion === b.kitVersion);
}

export class AudioExportRenderer {
  private inputs: AudioExportInputs | undefined;
  private seq = 0;
  private timer: unknown = undefined;
  private rendered = false;

  constructor(private readonly deps: AudioExportRendererDeps) {}

  update(inputs: AudioExportInputs): void {
    if (sameAudioExport(this.inputs, inputs)) {
      this.inputs = inputs;
      return;
    }
    this.inputs = inputs;
    const seq = ++this.seq;
    this.cancelTimer();
    if (this.rendered) {
      this.rendered = false;
      this.deps.deliver(undefined);
    }
    const { mapId, clip } = inputs;
    if (!isAudioExportId(mapId) || !clip) return;
    const setTimer = this.deps.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
    this.timer = setTimer(() => {
      this.timer = undefined;
      void this.render(seq, inputs, clip);
    }, AUDIO_EXPORT_RENDER_DELAY_MS);
  }

  dispose(): void {
    this.seq++;
    this.cancelTimer();
  }

  private async render(seq: number, inputs: AudioExportInputs, clip: AudioClip): Promise<void> {
    const { mapId, groove, levels } = inputs;
    if (!isAudioExportId(mapId)) return;
    // A kit that fails to load renders silent lanes; the loop still prints.
    const kit = mapId === "wav-loop" ? {} : await this.deps.loadKit().catch((): KitSamples => ({}));
    if (seq !== this.seq) return;
    const bytes = audioExportWav(mapId, clip, groove, kit, levels);
    if (!bytes) return;
    this.rendered = true;
    this.deps.deliver({ mapId, clip, groove, bytes });
  }

  private cancelTimer(): void {
    if (this.timer === undefined) return;
    const clearTimer = this.deps.clearTimer ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>));
    clearTimer(this.timer);
    this.timer = undefined;
  }
}
