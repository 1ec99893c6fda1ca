// A library row's small waveform strip: the service's peaks and tone, 72 bars, 22 px high.

import { WaveformStrip } from "../extractor/WaveformStrip.tsx";
import type { AssetWaveform } from "./catalogue.ts";

export const LIBRARY_STRIP = { bars: 72, height: 22 } as const;

export function LibraryStrip({ waveform }: { waveform: AssetWaveform }) {
  return (
    <div class="library-strip">
      <WaveformStrip peaks={waveform.peaks} tone={waveform.tone} bars={LIBRARY_STRIP.bars} height={LIBRARY_STRIP.height} />
    </div>
  );
}
