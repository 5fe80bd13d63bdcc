precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;

void main() {
  lowp vec4 c = texture2D(sampler, v_texCoord);
  gl_FragColor = smoothstep(-0.15, 1.05, c) - clamp(vec4(0.25, 0.25, 0.25, 1.0) - c, 0.0, 1.0);
}
