// The audition mixer: LOOP, MIDI and MASTER strips, each a VU meter with its peak lamp, a
// fader and a dB readout. Levels come in as props and go out through `onLevels`; the needles
// and lamps move on one animation loop that writes attributes and never re-renders the view.

import { useEffect, useRef } from "preact/hooks";
import { MeterAnimator, type FrameScheduler, type MeterSource, type StripFrame } from "../../audition/meter/animator";
import { needleTransform } from "../../audition/meter/face";
import { MIXER_STRIPS, mixReadout, withLevel, type MixerStrip } from "../../audition/meter/fader";
import type { MixLevels } from "../../writers/audioExport";
import { MixerFader } from "./MixerFader";
import { PEAK_OFF_OPACITY, VuFace } from "./VuFace";
import "./mixer.css";

export type { MeterSource };

export interface AuditionMixerProps {
  levels: MixLevels;
  onLevels(levels: MixLevels): void;
  /** The audition player; read once per animation frame. */
  meters: MeterSource;
}

interface StripElements {
  needle: { current: SVGGElement | null };
  lamp: { current: SVGRectElement | null };
  peak: { current: SVGCircleElement | null };
}

const animationFrames: FrameScheduler = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/** Sets an attribute only when its text changes, so a resting face costs no DOM writes. */
function setAttributeIfChanged(element: Element | null, name: string, value: string): void {
  if (element && element.getAttribute(name) !== value) element.setAttribute(name, value);
}

function drawStrip(elements: StripElements, frame: StripFrame): void {
  setAttributeIfChanged(elements.needle.current, "transform", needleTransform(frame.needle));
  setAttributeIfChanged(elements.lamp.current, "opacity", frame.lampOpacity.toFixed(3));
  setAttributeIfChanged(elements.peak.current, "opacity", String(frame.peakOpacity));
}

export function AuditionMixer({ levels, onLevels, meters }: AuditionMixerProps) {
  const elements = useRef<Record<MixerStrip, StripElements> | null>(null);
  if (elements.current === null) {
    const make = (): StripElements => ({ needle: { current: null }, lamp: { current: null }, peak: { current: null } });
    elements.current = { loop: make(), midi: make(), master: make() };
  }
  const strips = elements.current;

  // The loop reads whichever source the latest render passed, so a new props object never resets the needles.
  const source = useRef(meters);
  source.current = meters;
  const animator = useRef<MeterAnimator | null>(null);

  useEffect(() => {
    const loop = new MeterAnimator(
      { rms: (strip) => source.current.rms(strip), running: () => source.current.running() },
      animationFrames,
      (strip, frame) => drawStrip(strips[strip], frame),
    );
    animator.current = loop;
    return () => {
      loop.dispose();
      animator.current = null;
    };
  }, [strips]);

  // A player that announces its changes starts the loop the moment an audition begins.
  useEffect(() => meters.subscribe?.(() => animator.current?.wake()), [meters]);

  // Any render (a play button, a fader) is also a chance to start the loop.
  useEffect(() => animator.current?.wake());

  return (
    <div class="audition-mixer" data-mixer title="audition mixer — balance the loop against the MIDI kit; WAV exports print at these levels (.mid is unaffected)">
      {MIXER_STRIPS.map(({ strip, label }) => (
        <div class="mixer-strip" data-strip={strip} key={strip}>
          <div class="mixer-meter">
            <VuFace needle={strips[strip].needle} lamp={strips[strip].lamp} />
            <span class="mixer-peak" title="peak — above 0 VU">
              <svg viewBox="0 0 12 12" aria-hidden="true">
                <circle ref={strips[strip].peak} data-peak-lamp cx={6} cy={6} r={4.5} opacity={PEAK_OFF_OPACITY} />
              </svg>
            </span>
          </div>
          <div class="mixer-controls">
            <span class="mixer-label">{label}</span>
            <MixerFader label={label} level={levels[strip]} onLevel={(level) => onLevels(withLevel(levels, strip, level))} />
            <span class="mixer-readout" data-readout>
              {mixReadout(levels[strip])}
            </span>
          </div>
        </div>
      ))}
    </div>
  );
}
