precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoordFrom;
varying mediump vec2 v_texCoordTo;

lowp vec4 T(float t) {
  return texture2D(sampler, mix(v_texCoordFrom, v_texCoordTo, t));
}

void main() {
  gl_FragColor = 0.05 * T(0.5) + 0.1 * T(0.6) + 0.15 * T(0.7) + 0.15 * T(0.8) + 0.2 * T(0.9) +
                 0.35 * T(1.0);
}
