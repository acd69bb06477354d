(define (problem t1) (:domain tiny)
 (:objects small big - part)
 (:init (raw small) (raw big) (= (size small) 0.3) (= (size big) 30))
 (:goal (and (packed small) (packed big))))
