// The audition mixer's pure parts: the VU scale and face, needle ballistics, faders and
// readouts, the stored levels, and the one animation loop that drives the meters.

export { levelDb, meterPosition, needleAngle, targetPosition, ZERO_VU_POSITION } from "./scale";
export {
  atRest,
  drawnNeedle,
  lampOpacity,
  NEEDLE_AT_REST,
  peakLit,
  stepEnvelope,
  stepNeedle,
  stepStrip,
  type NeedleState,
  type StripBallistics,
} from "./ballistics";
export {
  faderFraction,
  faderLevel,
  faderLevelAt,
  FADER_KEY_STEP,
  MIXER_STRIPS,
  mixReadout,
  UNITY_FRACTION,
  withLevel,
  type MixerStrip,
} from "./fader";
export { FACE_HEIGHT, FACE_WIDTH, meterFace, NEEDLE_LENGTH, needleTransform, PIVOT, type MeterFace } from "./face";
export { readMixLevels, writeMixLevels } from "./mixStorage";
export {
  keepAnimating,
  MeterAnimator,
  STRIPS_AT_REST,
  stepStrips,
  stripFrame,
  type FrameScheduler,
  type MeterSource,
  type StripFrame,
  type StripStates,
} from "./animator";
