precision mediump float;
uniform sampler2D sampler;
varying mediump vec2 v_texCoord;

void main() {
  lowp vec3 c = texture2D(sampler, v_texCoord).rgb;
  lowp float l = smoothstep(0.0, 1.0, dot(c, vec3(0.3, 0.6, 0.1)));
  gl_FragColor = vec4(l, l, l, 1.0);
}
