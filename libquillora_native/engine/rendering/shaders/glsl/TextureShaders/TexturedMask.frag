precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;
varying lowp vec4 v_colorFilter;

void main() {
  lowp vec4 texel = texture2D(sampler, v_texCoord);
  gl_FragColor = texel.a > 0.0 ? v_colorFilter : texel;
}
