precision mediump float;
uniform sampler2D sampler;
varying lowp float v_opacity;
varying mediump vec2 v_texCoord;

void main() {
  gl_FragColor = v_opacity * texture2D(sampler, v_texCoord);
}
