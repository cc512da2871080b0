#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A small fixed-seed noise source, so every run writes the same bytes.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double Next() {  // uniform in -1..1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// A two-pole resonant band-pass (the usual biquad), for the card's swish.
class BandPass {
 public:
  void Set(double sampleRate, double centreHz, double q) {
    double w = kTwoPi * centreHz / sampleRate;
    double alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  double Run(double x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Scales to the given peak, then fades the first and last few milliseconds
// so an effect starts and ends on silence.
void Finish(std::vector<double>* s, double sampleRate, double peak, double fadeInMs,
            double fadeOutMs) {
  double top = 0;
  for (double v : *s) top = std::max(top, std::abs(v));
  if (top > 0)
    for (double& v : *s) v *= peak / top;
  const size_t in = static_cast<size_t>(sampleRate * fadeInMs / 1000.0);
  const size_t out = static_cast<size_t>(sampleRate * fadeOutMs / 1000.0);
  const size_t n = s->size();
  for (size_t i = 0; i < in && i < n; ++i) (*s)[i] *= static_cast<double>(i) / in;
  for (size_t i = 0; i < out && i < n; ++i) (*s)[n - 1 - i] *= static_cast<double>(i) / out;
}

// A bell-like tone by two-operator FM: the modulator's depth falls faster
// than the tone itself, so the strike is bright and the tail pure.
// vibratoPhase (radians) is added to the carrier's phase, which bends the
// pitch without the drift that scaling the frequency by time would bring.
double FmBell(double t, double hz, double ratio, double index0, double indexDecay,
              double vibratoPhase = 0) {
  double index = index0 * std::exp(-t / indexDecay);
  return std::sin(kTwoPi * hz * t + vibratoPhase + index * std::sin(kTwoPi * hz * ratio * t));
}

// The phase swing of a vibrato of the given depth (a fraction of the pitch)
// and rate, faded in over fadeIn seconds.
double Vibrato(double t, double hz, double depth, double rateHz, double fadeIn) {
  return depth * hz / rateHz * std::sin(kTwoPi * rateHz * t) * std::min(1.0, t / fadeIn);
}

}  // namespace

Sound CardTurn() {
  const double rate = 44100;
  const size_t count = 26230 / 2;
  std::vector<double> s(count, 0.0);
  Noise noise(0x1234567u);
  BandPass swish, snap;
  snap.Set(rate, 3200, 1.4);
  // The swish of the card's face through the air: band-passed noise whose
  // centre slides down, rising over 6 ms and dying away within 80 ms; then
  // the light snap of the card landing at 52 ms with a soft low knock. Two
  // one-pole low-passes at 5 kHz take the hiss off the top.
  const double smooth = 1.0 - std::exp(-kTwoPi * 5000.0 / rate);
  double low1 = 0, low2 = 0;
  for (size_t i = 0; i < count; ++i) {
    double t = i / rate;
    double centre = 2600 - 1400 * std::min(1.0, t / 0.06);
    swish.Set(rate, centre, 1.1);
    double swishEnv = std::min(1.0, t / 0.006) * std::exp(-t / 0.022);
    double v = swish.Run(noise.Next()) * swishEnv * 1.0;
    double ts = t - 0.052;
    if (ts >= 0) {
      double snapEnv = std::min(1.0, ts / 0.0008) * std::exp(-ts / 0.009);
      v += snap.Run(noise.Next()) * snapEnv * 0.9;
      double knockHz = 190 - 60 * std::min(1.0, ts / 0.03);
      v += std::sin(kTwoPi * knockHz * ts) * std::min(1.0, ts / 0.002) * std::exp(-ts / 0.025) *
           0.35;
    }
    low1 += smooth * (v - low1);
    low2 += smooth * (low1 - low2);
    s[i] = low2;
  }
  Finish(&s, rate, 0.5, 1.0, 40.0);
  return {{1, 44100, 16, false, false}, To16Bit(s)};
}

Sound PairTaken() {
  const double rate = 44100;
  const size_t count = 46510 / 2;
  std::vector<double> s(count, 0.0);
  // A quick rising chime, C6 E6 G6 and a C7 sparkle on top, each an FM bell.
  struct Strike {
    double at, midi, level;
  };
  const Strike strikes[] = {
      {0.000, 84, 0.8}, {0.055, 88, 0.8}, {0.110, 91, 0.9}, {0.165, 96, 0.55}};
  for (size_t i = 0; i < count; ++i) {
    double t = i / rate;
    double v = 0;
    for (const Strike& k : strikes) {
      double u = t - k.at;
      if (u < 0) continue;
      double env = std::min(1.0, u / 0.002) * std::exp(-u / 0.16);
      double hz = NoteHz(k.midi);
      v += k.level * env *
           (FmBell(u, hz, 2.0, 1.6, 0.05) + 0.25 * std::sin(kTwoPi * hz * 2.001 * u));
    }
    s[i] = v;
  }
  Finish(&s, rate, 0.55, 1.0, 60.0);
  return {{1, 44100, 16, false, false}, To16Bit(s)};
}

Sound Fanfare() {
  const double rate = 22050;
  const size_t count = 10341;
  std::vector<double> s(count, 0.0);
  // Ta-ta-taa: two short G5s and a held C major chord, in a brass-like tone
  // of a few harmonics that brighten as each note speaks.
  struct Note {
    double at, length, midi, level;
  };
  const Note notes[] = {{0.000, 0.060, 79, 1.0}, {0.085, 0.060, 79, 1.0}, {0.170, 0.30, 72, 0.55},
                        {0.170, 0.30, 76, 0.55}, {0.170, 0.30, 79, 0.55}, {0.170, 0.30, 84, 0.75}};
  const double harmonics[] = {1.0, 0.62, 0.44, 0.30, 0.18, 0.10};
  for (size_t i = 0; i < count; ++i) {
    double t = i / rate;
    double v = 0;
    for (const Note& n : notes) {
      double u = t - n.at;
      if (u < 0 || u > n.length + 0.015) continue;
      double attack = std::min(1.0, u / 0.010);
      double release = u > n.length ? std::max(0.0, 1.0 - (u - n.length) / 0.015) : 1.0;
      double env = attack * release * (0.75 + 0.25 * std::exp(-u / 0.08));
      double hz = NoteHz(n.midi);
      double wobble = Vibrato(u, 1.0, 0.003, 5.5, 0.1);  // per harmonic, times its frequency
      double bright = std::min(1.0, u / 0.03);
      double tone = 0;
      for (int h = 0; h < 6; ++h) {
        double f = hz * (h + 1);
        if (f > rate * 0.45) break;
        double level = h == 0 ? harmonics[h] : harmonics[h] * (0.4 + 0.6 * bright);
        tone += level * std::sin(kTwoPi * f * u + wobble * f);
      }
      v += n.level * env * tone;
    }
    s[i] = v;
  }
  Finish(&s, rate, 0.6, 1.0, 30.0);
  return {{1, 22050, 8, false, true}, To8Bit(s, false)};
}

Sound Music() {
  const double rate = 11025;
  const size_t frames = 1080450 / 2;  // 540225 = 49.0 s
  if (frames != 540225) throw std::logic_error("music length");
  std::vector<double> left(frames, 0.0), right(frames, 0.0);
  // Sixteen bars of four beats fill the loop exactly, about 78 beats a minute.
  const double beat = static_cast<double>(frames) / 64.0;

  // Every note is written modulo the loop's length, so a note that rings on
  // past the end sounds again from the start: the signal is periodic in
  // its own length and the seam is like any other pair of samples.
  auto add = [&](double startBeat, double seconds, double panRight, auto voice) {
    const long first = std::lround(startBeat * beat);
    const long length = std::lround(seconds * rate);
    for (long i = 0; i < length; ++i) {
      double v = voice(i / rate);
      size_t at = static_cast<size_t>((first + i) % static_cast<long>(frames));
      left[at] += v * (1.0 - panRight);
      right[at] += v * panRight;
    }
  };

  struct Chord {
    int bass;
    int pad[4];
  };
  // Cmaj7 Am7 Dm7 G7 | Em7 Am7 Fmaj7 G7sus4 | Fmaj7 Em7 Dm7 Cmaj7 | Fmaj7 Em7 Dm7 G7
  const Chord cmaj7{48, {60, 64, 67, 71}}, am7{45, {60, 64, 67, 69}}, dm7{50, {60, 62, 65, 69}},
      g7{43, {59, 62, 65, 67}}, em7{40, {59, 62, 64, 67}}, fmaj7{41, {60, 64, 65, 69}},
      g7sus{43, {60, 62, 65, 67}};
  const Chord bars[16] = {cmaj7, am7, dm7, g7,    em7,   am7, fmaj7, g7sus,
                          fmaj7, em7, dm7, cmaj7, fmaj7, em7, dm7,   g7};

  const double barSeconds = 4 * beat / rate;
  for (int bar = 0; bar < 16; ++bar) {
    const Chord& c = bars[bar];
    const double at = bar * 4.0;
    // The pad: each chord tone as two slightly detuned sines, one a side,
    // swelling in and fading out across the bar line.
    for (int k = 0; k < 4; ++k) {
      double hz = NoteHz(c.pad[k]);
      auto pad = [hz, barSeconds](double detune) {
        return [hz, barSeconds, detune](double t) {
          double attack = std::min(1.0, t / 0.45);
          double release = t > barSeconds ? std::max(0.0, 1.0 - (t - barSeconds) / 0.6) : 1.0;
          double f = hz * detune;
          return 0.045 * attack * release *
                 (std::sin(kTwoPi * f * t) + 0.12 * std::sin(kTwoPi * 2 * f * t));
        };
      };
      add(at, barSeconds + 0.6, 0.0, pad(1.0012));
      add(at, barSeconds + 0.6, 1.0, pad(0.9988));
    }
    // The bass: the root on beats one and three, round and soft.
    for (int half = 0; half < 2; ++half) {
      double hz = NoteHz(c.bass);
      double length = 2 * beat / rate;
      add(at + half * 2, length + 0.08, 0.5, [hz, length](double t) {
        double env = std::min(1.0, t / 0.012) * std::exp(-t / 1.1);
        if (t > length) env *= std::max(0.0, 1.0 - (t - length) / 0.08);
        return 0.32 * env * (std::sin(kTwoPi * hz * t) + 0.22 * std::sin(kTwoPi * 2 * hz * t));
      });
    }
    // The arpeggio: eighth notes over the chord an octave up, bell-like,
    // moving gently between the sides.
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int e = 0; e < 8; ++e) {
      double hz = NoteHz(c.pad[pattern[e]] + 12);
      double pan = (e % 2 == 0) ? 0.32 : 0.68;
      add(at + e * 0.5, 1.2, pan, [hz](double t) {
        double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.3);
        if (t > 1.0) env *= std::max(0.0, 1.0 - (t - 1.0) / 0.2);
        return 0.075 * env * FmBell(t, hz, 2.0, 1.0, 0.12);
      });
    }
  }

  // A simple melody on top, sung by a soft FM voice.
  struct Note {
    int bar;
    double beat, length;
    int midi;
  };
  const Note melody[] = {
      {0, 0, 1.5, 76}, {0, 1.5, 0.5, 74}, {0, 2, 2, 72},      {1, 0, 1, 72},  {1, 1, 1, 76},
      {1, 2, 2, 79},   {2, 0, 1.5, 77},   {2, 1.5, 0.5, 76},  {2, 2, 2, 74},  {3, 0, 2, 71},
      {3, 2, 1, 74},   {3, 3, 1, 77},     {4, 0, 3, 76},      {4, 3, 1, 74},  {5, 0, 2, 72},
      {5, 2, 2, 76},   {6, 0, 1, 77},     {6, 1, 1, 76},      {6, 2, 1, 74},  {6, 3, 1, 72},
      {7, 0, 4, 74},   {8, 0, 2, 81},     {8, 2, 1, 79},      {8, 3, 1, 77},  {9, 0, 2, 79},
      {9, 2, 2, 76},   {10, 0, 1, 77},    {10, 1, 1, 76},     {10, 2, 2, 74}, {11, 0, 3, 76},
      {11, 3, 1, 72},  {12, 0, 1.5, 81},  {12, 1.5, 0.5, 79}, {12, 2, 2, 77}, {13, 0, 1, 79},
      {13, 1, 1, 76},  {13, 2, 2, 71},    {14, 0, 2, 74},     {14, 2, 1, 77}, {14, 3, 1, 76},
      {15, 0, 2, 74},  {15, 2, 2, 71},
  };
  for (const Note& n : melody) {
    double hz = NoteHz(n.midi);
    double length = n.length * beat / rate;
    add(n.bar * 4 + n.beat, length + 0.15, 0.56, [hz, length](double t) {
      double env = std::min(1.0, t / 0.025) * (0.55 + 0.45 * std::exp(-t / 0.35));
      if (t > length) env *= std::max(0.0, 1.0 - (t - length) / 0.15);
      return 0.11 * env * FmBell(t, hz, 1.0, 0.9, 0.4, Vibrato(t, hz, 0.002, 4.8, 0.4));
    });
  }

  // Level: the loudest sample at 70 % of full scale.
  double top = 0;
  for (size_t i = 0; i < frames; ++i) top = std::max({top, std::abs(left[i]), std::abs(right[i])});
  std::vector<double> interleaved(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    interleaved[2 * i] = left[i] * 0.7 / top;
    interleaved[2 * i + 1] = right[i] * 0.7 / top;
  }
  WaveLayout layout{2, 11025, 8, true, false};
  return {layout, To8Bit(interleaved, true)};
}

}  // namespace assetgen
