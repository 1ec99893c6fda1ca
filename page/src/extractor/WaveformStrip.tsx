// A small waveform strip (library rows); a click seeks when the row offers it.

import { STRIP_DEFAULT_HEIGHT, stripSeekFraction, stripWidth, waveformStripBars } from "../displays/waveformStrip";

export interface WaveformStripProps {
  peaks: readonly number[];
  tone?: readonly number[];
  bars: number;
  height?: number;
  /** Playback progress 0-1. */
  progress?: number;
  onSeek?(fraction: number): void;
}

export function WaveformStrip({ peaks, tone, bars, height = STRIP_DEFAULT_HEIGHT, progress, onSeek }: WaveformStripProps) {
  const shapes = waveformStripBars({ peaks, tone, bars, height, progress });
  return (
    <svg
      class="waveform-strip"
      data-waveform-strip
      viewBox={`0 0 ${stripWidth(bars)} ${height}`}
      preserveAspectRatio="none"
      style={{ display: "block", width: "100%", height: `${height}px`, cursor: onSeek ? "pointer" : undefined }}
      onClick={
        onSeek &&
        ((event) => {
          const box = event.currentTarget.getBoundingClientRect();
          onSeek(stripSeekFraction(event.clientX - box.left, box.width));
        })
      }
    >
      {shapes.map((bar, i) => (
        <rect key={i} x={bar.x} y={bar.y} width={bar.width} height={bar.height} fill={bar.fill} opacity={bar.opacity} />
      ))}
    </svg>
  );
}
